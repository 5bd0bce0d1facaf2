// Shared set-up for the game tests: a director with picture sizes from the assets' manifest,
// recording audio, a settings file of its own, a bridge with no host, and helpers to advance
// game time and to find nodes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "engine/engine.h"
#include "engine/render/null_graphics.h"

#ifndef KOBI_MANIFEST
#define KOBI_MANIFEST "assets/manifest.txt"
#endif

namespace gametest {

using namespace engine;

/// NullGraphics that knows the manifest's pictures. Without a manifest every picture loads at
/// a default size, so layout code still runs.
class ManifestGraphics : public NullGraphics {
 public:
  static constexpr int kDefaultSize = 100;

  ManifestGraphics() {
    std::ifstream in(KOBI_MANIFEST);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      std::string name, size;
      words >> name >> size;
      int w = 0, h = 0;
      if (std::sscanf(size.c_str(), "%dx%d", &w, &h) == 2) {
        addPicture(name, w, h);
        manifest_loaded = true;
      }
    }
    addFont("SketchBlock.ttf");
    addFont("TheThreeStoogesFont-1.ttf");
  }
  Ptr<Texture> loadTexture(const std::string& name) override {
    Ptr<Texture> t = NullGraphics::loadTexture(name);
    if (!t && !manifest_loaded) t = make<Texture>(name, kDefaultSize, kDefaultSize);
    return t;
  }
  void prefetchTexture(const std::string& name) override { prefetched.push_back(name); }
  bool manifest_loaded = false;
  std::vector<std::string> prefetched;  ///< the hints, in order
};

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::reset();
    setFixedSeed(20240601u);
    static int counter = 0;
    settings_path = (std::filesystem::temp_directory_path() /
                     ("kobi_game_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".txt"))
                        .string();
    std::filesystem::remove(settings_path);
    settings = std::make_unique<SettingsStore>(settings_path);
    AppDelegate::seed_first_launch(*settings);
    install_services();
    director()->setWinSize({1024, 768});
    director()->setAnimationInterval(1.0 / 60.0);
  }
  void TearDown() override {
    Director::reset();
    setFixedSeed(std::nullopt);
    settings.reset();
    for (const char* suffix : {"", ".bak", ".tmp"}) std::filesystem::remove(settings_path + suffix);
  }

  static Director* director() { return Director::get(); }

  /// Hands the fixture's graphics, audio, settings, bridge and configuration to the director;
  /// called again after a test swaps one of them.
  void install_services() {
    Services s;
    s.graphics = &graphics;
    s.audio = &audio;
    s.settings = settings.get();
    s.bridge = &bridge;
    s.config = &config;
    director()->setServices(s);
  }

  // ---- Time ---------------------------------------------------------------------------
  /// Advances game time by whole frames of 1/60 s.
  static void step(double seconds) {
    int n = int(seconds * 60.0 + 0.5);
    for (int i = 0; i < n; ++i) Director::get()->mainLoop(1.0f / 60.0f);
  }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) Director::get()->mainLoop(1.0f / 60.0f);
  }

  // ---- Screens ------------------------------------------------------------------------
  /// Runs `scene` as the first scene (no transition) and returns its screen as a T.
  template <class T>
  T* run(Ptr<Scene> scene) {
    director()->runWithScene(scene);
    return dynamic_cast<T*>(director()->getRunningScreen());
  }
  std::string screenName() const {
    Layer* s = director()->getRunningScreen();
    return s ? s->screenName() : "";
  }

  // ---- Finding nodes ------------------------------------------------------------------
  /// Every node under `root` (the running scene by default), depth first in drawing order.
  /// A root from the run's view is const; what a test finds under it is the tree's own node.
  static std::vector<Node*> allNodes(const Node* root = nullptr) {
    std::vector<Node*> out;
    if (!root) root = Director::get()->getRunningScene();
    if (!root) return out;
    std::function<void(Node*)> walk = [&](Node* n) {
      out.push_back(n);
      for (const Ptr<Node>& c : n->getChildren()) walk(c.get());
    };
    walk(const_cast<Node*>(root));
    return out;
  }
  static std::vector<Node*> findAll(const std::function<bool(Node*)>& pred, const Node* root = nullptr) {
    std::vector<Node*> out;
    for (Node* n : allNodes(root))
      if (pred(n)) out.push_back(n);
    return out;
  }
  /// Sprites showing `picture` right now.
  static std::vector<Sprite*> spritesShowing(const std::string& picture, const Node* root = nullptr) {
    std::vector<Sprite*> out;
    for (Node* n : allNodes(root))
      if (auto* s = dynamic_cast<Sprite*>(n); s && s->getPictureName() == picture) out.push_back(s);
    return out;
  }
  /// The first label whose text is `text`, or null.
  static Label* labelWithText(const std::string& text, const Node* root = nullptr) {
    for (Node* n : allNodes(root))
      if (auto* l = dynamic_cast<Label*>(n); l && l->getString() == text) return l;
    return nullptr;
  }
  /// The first button (image button or toggle) with `tag`, or null.
  static MenuItem* buttonWithTag(int tag, const Node* root = nullptr) {
    for (Node* n : allNodes(root))
      if (auto* b = dynamic_cast<MenuItem*>(n); b && b->getTag() == tag) return b;
    return nullptr;
  }

  // ---- Sound and messages ---------------------------------------------------------------
  /// Every audio call so far (the recording backend's log, kept across calls).
  const std::vector<AudioCall>& audioCalls() {
    for (AudioCall& c : audio.takeCalls()) audio_log.push_back(std::move(c));
    return audio_log;
  }
  int effectsPlayed(const std::string& file) {
    int n = 0;
    for (const AudioCall& c : audioCalls())
      if (c.op == "playEffect" && c.file == file) ++n;
    return n;
  }
  /// Names of the messages sent to the host so far (kept across calls).
  const std::vector<std::string>& sentMessages() {
    for (const std::string& json : bridge.takeSent()) {
      std::string name, error;
      Dictionary params;
      if (Bridge::decode(json, name, params, error)) {
        sent_names.push_back(name);
        sent_params.push_back(params);
      }
    }
    return sent_names;
  }

  ManifestGraphics graphics;
  RecordingAudio audio;
  Bridge bridge;
  Config config;
  std::string settings_path;
  std::unique_ptr<SettingsStore> settings;
  std::vector<AudioCall> audio_log;
  std::vector<std::string> sent_names;
  std::vector<Dictionary> sent_params;
};

}  // namespace gametest
