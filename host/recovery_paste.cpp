// A recovery code brought into its box whole: pasted (the Paste control, Ctrl+V or Cmd+V, the
// browser's paste) or read from the file it was saved in. The text is read as typed text is,
// its numbered lines alone when it has them; only a whole code replaces what the box holds,
// and nothing is restored before the player presses Restore. The text is a secret: never logged.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/base/files.h"
#include "host_config.h"
#include "host_services.h"
#include "recovery_code.h"

namespace host {

bool HostServices::pasteText(const std::string& text) {
  if (!typing() || tab_ != "recovery") return false;
  takeCodeText(text, "", "pasted text");
  return true;
}

void HostServices::pasteTyped() {
  if (!typing() || tab_ != "recovery") return;
  if (!setup_.readClipboard) return takeCodeText(clipboard_, "", "pasted text");  // headless: what was shared
  const bool asked = setup_.readClipboard(RecoveryCode::kTextMax,
                                          [this](const std::string& text, const std::string& problem) {
                                            if (typing() && tab_ == "recovery")
                                              takeCodeText(text, problem, "pasted text");
                                          });
  if (!asked)
    takeCodeText("", "This device's clipboard cannot be read: type the words instead", "pasted text");
}

// The browser picks a file; the desktop reads the one it saves its own code in, where a player
// who copied their file from another device puts it.
void HostServices::openRecoveryFile() {
  if (!typing() || tab_ != "recovery") return;
  const bool picking =
      setup_.pickFile &&
      setup_.pickFile(RecoveryCode::kTextMax, [this](const std::string& text, const std::string& problem) {
        if (typing() && tab_ == "recovery") takeCodeText(text, problem, "file");
      });
  if (picking) return;
  if (!setup_.settings || setup_.settings->path().empty())
    return takeCodeText("", "This device keeps no files: type the words or paste them", "file");
  const std::string path = fileBesideSettings(setup_.settings->path(), ".recovery-code.txt");
  std::string text;
  int errNo = 0;
  switch (engine::files::readRegular(path, RecoveryCode::kTextMax, text, errNo)) {
    case engine::files::Read::ok:
      return takeCodeText(text, "", "file");
    case engine::files::Read::missing:
      return takeCodeText(
          "", "No saved code here: copy your kobi-recovery-code.txt to " + path + " and open it again",
          "file");
    case engine::files::Read::tooLarge:
      return takeCodeText("", path + " is too large to be a recovery code", "file");
    default:
      return takeCodeText(
          "", path + " cannot be read" + (errNo ? std::string(" (") + std::strerror(errNo) + ")" : ""),
          "file");
  }
}

void HostServices::takeCodeText(const std::string& text, const std::string& problem,
                                const std::string& from) {
  if (!problem.empty()) {
    recoveryLine_ = problem;
  } else if (text.size() > RecoveryCode::kTextMax) {
    recoveryLine_ = "The " + from + " is too large to be a recovery code; nothing was changed";
  } else {
    // The words as the box holds typed ones: lower case, one space between.
    std::string words;
    for (unsigned char c : RecoveryCode::codeIn(text)) {
      if (std::isalpha(c))
        words += char(std::tolower(c));
      else if (!words.empty() && words.back() != ' ')
        words += ' ';
    }
    while (!words.empty() && words.back() == ' ') words.pop_back();
    const size_t count = words.empty() ? 0 : 1 + size_t(std::count(words.begin(), words.end(), ' '));
    if (count == RecoveryCode::kWords && words.size() <= RecoveryCode::kTypedMax) {
      // A code, whole or with words to put right: in the box in place of what was typed.
      const RecoveryCode::Reading r = RecoveryCode::read(words);
      codeDraft_ = words;
      recoveryLine_ = r.problem.empty() ? "The code is in the box: press Restore" : r.problem;
    } else {
      recoveryLine_ = "The " + from + " holds no recovery code (" + std::to_string(count) + " words, not " +
                      std::to_string(RecoveryCode::kWords) + "); nothing was changed";
    }
  }
  showRecovery(RecoveryPage::Enter);
}

}  // namespace host
