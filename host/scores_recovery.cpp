// The player brought to this device by a recovery code: the code's key is checked with the
// board before anything changes, then installed in place of this device's and its progress
// offered, to be taken as another device's progress is.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "engine/base/files.h"
#include "host_config.h"
#include "recorder.h"
#include "scores_client.h"
#include "scores_json.h"

namespace host {

using namespace scores_json;

std::string ScoresClient::recoverySeed() const {
  // An Ed25519 secret key is its seed followed by its public key.
  return enabled_ && secret_.size() == 128 ? secret_.substr(0, 64) : "";
}

void ScoresClient::restoreFailed(const std::string& why) {
  restore_ = Restore::Failed;
  restoreProblem_ = why;
  tell();
}

void ScoresClient::restoreDone() {
  if (restore_ == Restore::Asking) return;  // the answer still decides
  restore_ = Restore::None;
  restoreProblem_.clear();
}

bool ScoresClient::restore(const std::string& seedHex) {
  if (restore_ == Restore::Asking) return false;
  restoreProblem_.clear();
  std::string key, secret;
  if (!enabled_) {
    restoreFailed("The shared board cannot be reached from here");
    return false;
  }
  if (!platform_.keyPairFromSeed(seedHex, key, secret)) {
    restoreFailed("This device cannot use a recovery code");
    return false;
  }
  if (key == key_) {
    restoreFailed("That is this device's own recovery code: its player is already here");
    return false;
  }
  const long long at = (long long)std::time(nullptr);
  const std::string signature = platform_.sign(secret, signedProgressText(key, at));
  if (signature.empty()) {
    restoreFailed("This device cannot use a recovery code");
    return false;
  }
  Json body(json_pack("{s:I,s:s}", "at", json_int_t(at), "signature", signature.c_str()), json_decref);
  restore_ = Restore::Asking;
  auto failed = [this](const Platform::HttpAnswer& a) {
    if (a.status == 404)
      return restoreFailed("The board has no progress for this code: its player has sent no run yet");
    if (a.status == 0 || a.status == 429 || a.status >= 500)
      return restoreFailed("The scores server cannot be reached now; nothing was changed, try again later");
    restoreFailed("The scores server refused the code (" + string(parse(a.body).get(), "error") + ")");
  };
  const bool started = platform_.httpRequest(
      base_ + "v1/players/" + key + "/progress", dumped(body.get()),
      [this, key, secret, failed](const Platform::HttpAnswer& a) {
        Offer offer;
        if (a.status != 200 || !readOffer(a.body, offer)) return failed(a);
        // The name the boards show for the player comes with them; without it, the default one.
        const bool asked = platform_.httpRequest(
            base_ + "v1/players/" + key, "", [this, key, secret, offer](const Platform::HttpAnswer& p) {
              std::string name = p.status == 200 ? string(parse(p.body).get(), "name") : "";
              installKey(key, secret, name.empty() ? defaultName(key) : name, offer);
            });
        if (!asked) installKey(key, secret, defaultName(key), offer);
      });
  if (!started) {
    restore_ = Restore::None;
    restoreFailed("The shared board cannot be reached from here");
    return false;
  }
  return true;
}

void ScoresClient::installKey(const std::string& key, const std::string& secret, const std::string& name,
                              Offer offer) {
  // The player file replaced is kept: a code typed on the wrong device loses nobody.
  const std::string path = linkedFile(folder_ + "/player.txt");
  const std::string kept = path + ".replaced-" + std::to_string((long long)std::time(nullptr));
  std::string text, err;
  int errNo = 0;
  if (engine::files::readRegular(path, 4096, text, errNo) == engine::files::Read::ok) {
    const mode_t before = ::umask(077);
    const bool ok = engine::files::replace(kept, text, engine::files::Sync::now, err);
    ::umask(before);
    if (!ok)
      return restoreFailed("The player file could not be kept aside (" + err + "); nothing was changed");
  }
  const std::string oldKey = key_, oldSecret = secret_, oldName = name_, oldBoardName = boardName_;
  key_ = key;
  secret_ = secret;
  name_ = boardName_ = name;
  if (!savePlayer()) {
    key_ = oldKey, secret_ = oldSecret, name_ = oldName, boardName_ = oldBoardName;
    ::unlink(kept.c_str());
    return restoreFailed("The player file could not be written; nothing was changed");
  }
  std::fprintf(stderr,
               "host: a recovery code brought player %s to this device; the one before is kept in %s\n",
               key_.substr(0, 8).c_str(), kept.c_str());
  if (recorder_) recorder_->setPlayer(key_);
  for (auto& [which, board] : boards_) board.state = Board::State::Empty;  // "mine" is another key's now
  own_.clear();
  offer_ = std::move(offer);
  restore_ = Restore::Ready;
  tell();
}

}  // namespace host
