// The viewer: the player's director parked, the recording replayed in a fresh one, and the
// drawing of that run fitted into the player's screen.
#include "viewer.h"

#include <algorithm>
#include <vector>

namespace host {

namespace {

using engine::Director;

// The host's drawing for the watched run: the run is laid out for the screen it was played on,
// and drawn scaled and centred into the player's screen (bars where their shapes differ).
class FittedGraphics : public engine::Graphics {
 public:
  FittedGraphics(engine::Graphics& inner, engine::Size screen, float scale, engine::Vec2 offset)
      : inner_(inner), screen_(screen), scale_(scale), offset_(offset) {}
  engine::Ptr<engine::Texture> loadTexture(const std::string& name) override { return inner_.loadTexture(name); }
  void prefetchTexture(const std::string& name) override { inner_.prefetchTexture(name); }
  // Text is rendered and measured at the run's own size. Only drawTriangles() scales, so the run's
  // layout sees the same sizes whatever screen it is shown on.
  engine::Ptr<engine::Texture> renderText(const std::string& font, float size, const std::string& text) override {
    return inner_.renderText(font, size, text);
  }
  bool measureText(const std::string& font, float size, const std::string& text, engine::Size& out) override {
    return inner_.measureText(font, size, text, out);
  }
  // The size passed in is ignored: the inner frame must cover the player's whole screen, bars
  // included.
  void beginFrame(engine::Size) override { inner_.beginFrame(screen_); }
  void drawTriangles(const engine::Texture* texture, const engine::Vertex* v, int count,
                     engine::BlendFunc blend) override {
    // A scale of 1 alone is not enough to skip the work: an 800x600 run on a 1000x600 screen keeps
    // scale 1 but must still move right by 100.
    if (scale_ == 1 && offset_.x == 0 && offset_.y == 0) return inner_.drawTriangles(texture, v, count, blend);
    // The caller's vertices are const, so they are changed in a copy; keeping it as a member lets
    // its storage be reused from one call to the next.
    moved_.assign(v, v + count);
    for (engine::Vertex& p : moved_) {
      p.pos.x = p.pos.x * scale_ + offset_.x;
      p.pos.y = p.pos.y * scale_ + offset_.y;
    }
    inner_.drawTriangles(texture, moved_.data(), count, blend);
  }
  void endFrame() override {
    // What the run drew beyond its own screen (the road runs on past its edges) is covered.
    if (scale_ != 1 || offset_.x != 0 || offset_.y != 0) {
      // The offsets are the same on both sides, so the run's drawn size is the screen less twice
      // the offset: 1000 - 2 * 100 = 800 wide.
      const float w = (screen_.width - 2 * offset_.x), h = (screen_.height - 2 * offset_.y);
      // Left, right, then the two across. With offset (100, 0) on 1000x600 the first two cover x 0
      // to 100 and 900 to 1000, and the others have no height and are skipped below.
      const engine::Rect bars[] = {{0, 0, offset_.x, screen_.height},
                                   {offset_.x + w, 0, screen_.width - offset_.x - w, screen_.height},
                                   {0, 0, screen_.width, offset_.y},
                                   {0, offset_.y + h, screen_.width, screen_.height - offset_.y - h}};
      std::vector<engine::Vertex> v;
      const engine::Color4B black(0, 0, 0, 255);
      for (const engine::Rect& r : bars) {
        if (r.size.width <= 0 || r.size.height <= 0) continue;
        const engine::Vertex a{{r.minX(), r.minY()}, {0, 0}, black}, b{{r.maxX(), r.minY()}, {0, 0}, black},
            c{{r.maxX(), r.maxY()}, {0, 0}, black}, d{{r.minX(), r.maxY()}, {0, 0}, black};
        // Two triangles sharing the diagonal from a to c make up each bar.
        for (const engine::Vertex& corner : {a, b, c, a, c, d}) v.push_back(corner);
      }
      if (!v.empty())
        inner_.drawTriangles(nullptr, v.data(), int(v.size()),
                             engine::BlendFunc{engine::BlendFactor::SrcAlpha, engine::BlendFactor::OneMinusSrcAlpha});
    }
    // The bars have to be drawn before this call, after all the run's own triangles, or they would
    // not cover them.
    inner_.endFrame();
  }
  bool saveScreenshot(const std::string& path) override { return inner_.saveScreenshot(path); }
  void setDrawingEnabled(bool on) override { inner_.setDrawingEnabled(on); }
  bool drawingEnabled() const override { return inner_.drawingEnabled(); }
  bool isDrawing() const override { return inner_.isDrawing(); }
  bool showsFrames() const override { return inner_.showsFrames(); }

 private:
  engine::Graphics& inner_;
  engine::Size screen_;
  float scale_;
  engine::Vec2 offset_;
  std::vector<engine::Vertex> moved_;
};

// The host's sound for the watched run, silent when the player has the sound off.
class WatchAudio : public engine::Audio {
 public:
  WatchAudio(engine::Audio& inner, bool muted) : inner_(inner), muted_(muted) {}
  void playMusic(const std::string& file, bool loop) override {
    if (!muted_) inner_.playMusic(file, loop);
  }
  void stopMusic() override { inner_.stopMusic(); }
  void pauseMusic() override { inner_.pauseMusic(); }
  void resumeMusic() override {
    if (!muted_) inner_.resumeMusic();
  }
  void setMusicVolume(float volume) override { inner_.setMusicVolume(volume); }
  float musicVolume() const override { return inner_.musicVolume(); }
  // When muted, the run still gets a nonzero id back though nothing plays.
  unsigned playEffect(const std::string& file) override { return muted_ ? 1 : inner_.playEffect(file); }
  void setEffectsVolume(float volume) override { inner_.setEffectsVolume(volume); }
  float effectsVolume() const override { return inner_.effectsVolume(); }
  void pauseAllEffects() override { inner_.pauseAllEffects(); }
  void resumeAllEffects() override { inner_.resumeAllEffects(); }
  void stopAllEffects() override { inner_.stopAllEffects(); }

 private:
  engine::Audio& inner_;
  bool muted_;
};

}  // namespace

// ---- AudioTrail ------------------------------------------------------------------------------

void AudioTrail::playMusic(const std::string& file, bool loop) {
  music_ = file;
  loop_ = loop;
  musicPaused_ = false;
  inner_.playMusic(file, loop);
}

void AudioTrail::stopMusic() {
  // An empty name is how restore() knows there is no music to bring back.
  music_.clear();
  inner_.stopMusic();
}

void AudioTrail::pauseMusic() {
  musicPaused_ = true;
  inner_.pauseMusic();
}

void AudioTrail::resumeMusic() {
  musicPaused_ = false;
  inner_.resumeMusic();
}

void AudioTrail::setMusicVolume(float volume) {
  musicVolumeSet_ = true;
  musicVolume_ = volume;
  inner_.setMusicVolume(volume);
}

void AudioTrail::setEffectsVolume(float volume) {
  effectsVolumeSet_ = true;
  effectsVolume_ = volume;
  inner_.setEffectsVolume(volume);
}

void AudioTrail::pauseAllEffects() {
  effectsPaused_ = true;
  inner_.pauseAllEffects();
}

void AudioTrail::resumeAllEffects() {
  effectsPaused_ = false;
  inner_.resumeAllEffects();
}

// Works on the inner audio directly, so what is remembered stays unchanged. The volumes are set
// before the music starts, so it does not begin at the watched run's loudness; a volume the game
// never set goes back to 1.
void AudioTrail::restore() {
  inner_.stopAllEffects();
  if (effectsPaused_) inner_.pauseAllEffects(); else inner_.resumeAllEffects();
  inner_.setMusicVolume(musicVolumeSet_ ? musicVolume_ : 1);
  inner_.setEffectsVolume(effectsVolumeSet_ ? effectsVolume_ : 1);
  if (music_.empty()) {
    inner_.stopMusic();
    return;
  }
  inner_.playMusic(music_, loop_);  // from its start: a backend plays one music at a time
  // Starting the music leaves it playing, so a remembered pause has to be applied afterwards.
  if (musicPaused_) inner_.pauseMusic();
}

// ---- Viewer ------------------------------------------------------------------------------------

std::string Viewer::refusal(const Recording& recording) {
  return recording.version == gameVersion() ? "" : kOtherVersion;
}

// The order matters: the screen, touch size, graphics and audio are read from the player's
// director before park(), because afterwards Director::get() gives the watched run's.
Viewer::Viewer(Recording recording, bool muted) : run_(std::move(recording)) {
  Director* player = Director::get();
  engine::Graphics& graphics = player->graphics();
  engine::Audio& audio = player->audio();
  // Null when the audio is not an AudioTrail; the viewer then uses that audio directly, and the
  // destructor has no music to restore.
  trail_ = dynamic_cast<AudioTrail*>(&audio);
  const engine::Size screen = player->getWinSize();
  const float touch = player->getMinimumTouchSize();
  // At least 1 each way, so a recording with a zero size cannot cause a division by zero.
  const float w = std::max(1.0f, run_.width), h = std::max(1.0f, run_.height);
  // The smaller ratio lets the whole run fit. An 800x600 run on a 1600x900 screen gives min(2,
  // 1.5) = 1.5, so it is drawn 1200x900 with offset (200, 0).
  scale_ = std::min(screen.width / w, screen.height / h);
  offset_ = {(screen.width - w * scale_) / 2, (screen.height - h * scale_) / 2};
  graphics_ = std::make_unique<FittedGraphics>(graphics, screen, scale_, offset_);
  // The run plays beneath the trail, not through it; otherwise its music and volumes would replace
  // the ones remembered for the player's game.
  audio_ = std::make_unique<WatchAudio>(trail_ ? trail_->inner() : audio, muted);
  // Saved before the replayer exists, so the destructor can give the player's game back the random
  // state it had.
  random_ = engine::saveRandom();
  // The player's music and sounds give way to the run's.
  engine::Audio& sound = trail_ ? trail_->inner() : audio;
  sound.stopAllEffects();
  sound.stopMusic();
  parked_ = Director::park();
  replayer_ = std::make_unique<Replayer>(run_, *graphics_, *audio_);
  replayer_->start();
  // The watched run measures in its own units: 48 screen pixels at scale 1.5 are 32 of them.
  Director::get()->setMinimumTouchSize(touch / scale_);
  // A replay that fails to start counts as over from the outset, so frame() never steps it.
  if (!replayer_->error().empty()) {
    over_ = true;
    error_ = replayer_->error();
  }
}

// The overlay is detached while the watched run's director is still current, and the replayer goes
// before the player's director returns. The random state and the sound are put back last, once the
// replay can no longer disturb them.
Viewer::~Viewer() {
  Director::get()->setOverlay(nullptr);  // the host's overlay goes back to the player's director
  replayer_.reset();
  Director::unpark(parked_);
  engine::restoreRandom(random_);
  if (trail_) trail_->restore();
}

void Viewer::frame() {
  if (over_ || paused_) {
    if (graphics_->isDrawing()) Director::get()->drawScene();  // the frame held still
    return;
  }
  engine::Graphics& g = *graphics_;
  const bool drawing = g.drawingEnabled();
  for (int i = 0; i < speed_ && !over_; ++i) {
    // At speed 4, steps 0 to 2 run with drawing off and step 3 draws, provided drawing was on to
    // begin with.
    g.setDrawingEnabled(drawing && i == speed_ - 1);  // only the last frame of a fast step is seen
    if (!replayer_->step()) {
      over_ = true;
      error_ = replayer_->error();
    }
  }
  // The caller's setting is put back even when the run ended in the middle of the loop.
  g.setDrawingEnabled(drawing);
  // The run may have ended on a step with drawing off, so the final scene is drawn once more,
  // after the setting is restored.
  if (over_ && graphics_->isDrawing()) Director::get()->drawScene();
}

// Both directors are told: the parked one in screen pixels, ready for its return, and the watched
// one in its own units.
void Viewer::setMinimumTouchSize(float pixels) {
  if (parked_) parked_->setMinimumTouchSize(pixels);
  Director::get()->setMinimumTouchSize(pixels / scale_);
}

size_t Viewer::frameAt() const { return replayer_->frame(); }

// Read from the replay's settings, not the player's.
int Viewer::distance() const { return replayer_->settings().getInt("distance"); }

// Undoes the mapping in drawTriangles(): with scale 1.5 and offset (200, 0), the point (800, 450)
// becomes (400, 300). Nothing is clamped, so a point on a bar falls outside the run: x 50 becomes
// -100.
engine::Vec2 Viewer::toWatched(engine::Vec2 p) const {
  return {(p.x - offset_.x) / scale_, (p.y - offset_.y) / scale_};
}

}  // namespace host
