// Helpers for the front-end screen tests: pressing a button through the touch path, finishing
// a scene change, host replies, and reading a key back from the settings file on disk.
#pragma once

#include <string>

#include "game_fixture.h"

namespace gametest {

class ScreensTest : public GameTest {
 protected:
  /// Presses a button the way a finger does: down and up at its centre, then one frame.
  void tap(Node* button) {
    ASSERT_TRUE(button);
    Vec2 at = button->getWorldPosition();
    director()->touchBegan(at);
    director()->touchEnded(at);
    frames(1);
  }
  /// Presses the button with `tag` on the running screen.
  void tapTag(int tag) {
    MenuItem* button = buttonWithTag(tag);
    ASSERT_TRUE(button) << "no button with tag " << tag;
    tap(button);
  }
  /// Lets a scene change (0.3 s fade) run to its end.
  void settle() { step(0.5); }

  /// The host answers `name` with `params`; delivered at the start of the next frame.
  void reply(const std::string& name, const Dictionary& params) {
    bridge.postReply(Bridge::encode(name, params));
    frames(1);
  }
  void replyRaw(const std::string& json) {
    bridge.postReply(json);
    frames(1);
  }
  /// The store's answer to a coin purchase, with the given status.
  void purchaseReply(const std::string& status) {
    replyRaw(std::string(R"({"calling_method_name":"purchase_coins","calling_method_params":)") +
             R"({"to_be_called":"purchase_coins","coins_dictionary":{"status":")" + status + R"("}}})");
  }

  /// The value of `key` as the settings file on disk holds it (what survives a crash).
  int onDisk(const std::string& key) {
    SettingsStore fromDisk(settings_path);
    return fromDisk.getInt(key);
  }

  /// Parameters of the last message sent with `name` (empty when none was).
  Dictionary lastSent(const std::string& name) {
    sentMessages();
    for (size_t i = sent_names.size(); i-- > 0;)
      if (sent_names[i] == name) return sent_params[i];
    return {};
  }
  int sentCount(const std::string& name) {
    int n = 0;
    for (const std::string& s : sentMessages())
      if (s == name) ++n;
    return n;
  }
};

}  // namespace gametest
