// The host side of the message bridge: what a player gets for each message the game sends (no
// advertising, a local leaderboard, sharing, the browser, a sandbox store), and the host overlays
// that show them (notices, the leaderboard, the purchase confirm box). The platform does the
// sharing and the opening; every rule about them is here, once for every host.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "leaderboard.h"
#include "options.h"
#include "overlay_parts.h"
#include "platform.h"
#include "viewer.h"

namespace host {

class Recorder;

/// At start, before the first frame: a coin pack that waits for an answer (`coins_tag_add`) from
/// a store that cannot have sold it (the unavailable one) waits for nothing, and is cleared so
/// that no later answer pays for it. True when one was cleared.
bool forgetUnsoldPack(engine::SettingsStore& settings, StoreMode store);

class ScoresClient;

/// True for an http:// or https:// address with a host part and no spaces or control bytes.
bool isWebAddress(const std::string& url);

/// A host button: one of the game's glossy pictures stretched to its box with its label on it,
/// centred on its position; darker while held.
class OverlayButton : public engine::MenuItem {
 public:
  static engine::Ptr<OverlayButton> create(const std::string& text, engine::Size size, float fontSize,
                                           engine::MenuCallback cb, overlay::Look look = overlay::Look::Plain);
  const char* kind() const override { return "button"; }
  void selected() override;
  void unselected() override;
  const std::string& text() const { return text_; }
  overlay::Look look() const { return look_; }
  /// A chosen tab or a held shift key.
  bool isOn() const { return look_ == overlay::Look::TabOn || look_ == overlay::Look::KeyOn; }

 private:
  engine::Ptr<engine::Sprite> box_;
  std::string text_;
  overlay::Look look_ = overlay::Look::Plain;
};

class HostServices : public engine::BridgeHost {
 public:
  struct Setup {
    Platform* platform = nullptr;          ///< shares and opens for real; null: only recorded (headless)
    StoreMode store = StoreMode::Unavailable;
    std::string leaderboardPath;
    /// The coin packs sold and not yet credited, kept across a restart so that a sale is
    /// credited even when the game ends before the credit is stored ("" keeps none).
    std::string soldPath;
    engine::SettingsStore* settings = nullptr;  ///< where the game keeps the pack it waits for
    std::function<bool()> stored;               ///< Platform::stored(); null: always stored
    std::string runsFolder;                     ///< this device's recorded runs ("" for none)
    /// Platform::downloadFile(), also headless (a file the player asked for); null: none.
    std::function<bool(const std::string&, const std::string&)> download;
    /// Platform::readClipboard() (null: a paste takes what was shared here) and
    /// Platform::pickTextFile() (null: none), also headless.
    std::function<bool(size_t, Platform::TextDone)> readClipboard, pickFile;
  };
  enum class Panel { None, Leaderboard, Confirm, Watch };

  /// Replies go to `bridge`; overlays are built with the director's graphics when shown.
  HostServices(engine::Bridge& bridge, Setup setup);
  ~HostServices() override;
  HostServices(const HostServices&) = delete;
  HostServices& operator=(const HostServices&) = delete;

  /// One message from the game, as JSON text.
  void receive(const std::string& json) override;
  /// Host time passes (also while the game is paused): notices expire, the platform ticks.
  void tick(double seconds);

  /// Touches, screen pixels with the origin bottom left. True when an overlay took the touch
  /// (a shown panel takes every touch); false: pass it on to the game.
  bool touchBegan(engine::Vec2 p);
  bool touchMoved(engine::Vec2 p);
  bool touchEnded(engine::Vec2 p);

  /// Shows a short line above the game for `seconds` of host time, replacing any notice shown.
  void showNotice(const std::string& text, double seconds = 2.0);
  /// Tells the player of a problem with their files: shown for 6 s after the notice shown now,
  /// so that several found at once are all seen.
  void tell(const std::string& text);
  /// The notice shown now ("" when none).
  const std::string& notice() const { return noticeText_; }
  Panel panel() const { return panel_; }
  /// Closes a shown panel as its cancel/close button would.
  void closePanel();

  /// The buttons of the shown panel (none when no panel shows), for keys and the pad's focus.
  std::vector<OverlayButton*> panelButtons() const;
  /// Where each shown button of the panel takes touches (screen pixels): its box grown to the
  /// director's minimum touch size, neighbours splitting the room between them.
  std::vector<std::pair<OverlayButton*, engine::Rect>> panelTouchAreas() const;
  /// The node above the game where host marks go (the pad's cross and focus frame).
  engine::Node* overlayRoot();

  // What was shared and opened (also in a headless run, where nothing reaches the platform).
  const std::string& clipboard() const { return clipboard_; }
  std::vector<std::string> takeOpened();
  const Leaderboard& leaderboard() const { return leaderboard_; }
  /// The shared online board (scores_url in kobi.conf), or null: the local list alone. The
  /// leaderboard panel then gains its tabs, and reported scores are submitted.
  void setScores(ScoresClient* scores);
  /// The recorder of the game's runs (the daily challenge's run is marked in it), or null.
  void setRecorder(Recorder* recorder) { recorder_ = recorder; }
  /// Starts today's challenge (UTC): the day's run, from the day's loadout with the day's seeds,
  /// the player's progress held aside; when it reaches its after-game screen the progress comes
  /// back as it was and the panel shows the day's board.
  void startDaily();
  /// The day of the daily challenge being played (days since 1970), -1 when none.
  long long dailyDay() const { return dailyDay_; }

  /// The leaderboard panel's tab shown: "device", "today", "week", "all", "around" or "daily".
  const std::string& tab() const { return tab_; }

  /// True while the name box or the recovery code's is open: typed text goes to it, and the
  /// game's keys do not act.
  bool typing() const {
    return panel_ == Panel::Leaderboard && (tab_ == "name" || (tab_ == "recovery" && recoveryPage_ == RecoveryPage::Enter));
  }
  /// Text typed into the name box (UTF-8): control characters and broken bytes dropped, no
  /// leading space, no more than a name keeps; into the recovery code's, letters in lower case
  /// and anything else as one space. False when no box is open.
  bool typeText(const std::string& utf8);
  /// The name box's Delete (one character), Save and Cancel (the code box's Delete, Restore and
  /// Cancel), for the on-screen keys and the keyboard's Backspace, Enter and Escape alike.
  void eraseTyped();
  void saveTyped();
  void cancelTyped();
  /// Text pasted by the player (a paste event, Ctrl+V's clipboard): into the recovery code's box
  /// as a whole code, read as typed text is. False when that box is not open.
  bool pasteText(const std::string& text);
  /// The code box's Paste and Ctrl+V / Cmd+V: the clipboard read, then pasted.
  void pasteTyped();
  // ---- Watching a recorded run (watch.cpp) ----------------------------------------------
  /// Plays a recording's bytes in the viewer over the game, from the panel shown now, which
  /// comes back when the viewer closes. A recording this game cannot play is told instead.
  void watchRecording(const std::string& bytes);
  /// Fetches a verified board run's recording from the shared board, then watches it.
  void watchRun(long long id);
  /// Watches a run kept in a file (this device's recent runs), also offline.
  void watchFile(const std::string& path);
  bool watching() const { return viewer_ != nullptr; }
  const Viewer* viewer() const { return viewer_.get(); }
  Viewer* viewer() { return viewer_.get(); }
  /// One host frame of the viewer (the game's own frame waits meanwhile).
  void watchFrame();
  void setWatchSpeed(int speed);
  void toggleWatchPause();
  /// The window went away (focus lost, background): the viewer pauses.
  void pauseWatching();
  /// Closes the viewer: the player's game and the panel it was opened from come back.
  void stopWatching();

  /// The name as typed so far.
  const std::string& typed() const { return nameDraft_; }
  /// The recovery code box's pages: what the code is, the warning before it shows, the code
  /// shown, and the box a code is typed into.
  enum class RecoveryPage { Menu, Ask, Shown, Enter };
  RecoveryPage recoveryPage() const { return recoveryPage_; }
  /// The game goes to the background: a recovery code shown goes back behind its warning.
  void hideSecrets();
  /// The on-screen keyboard's shift: off, for the next letter, or locked (caps).
  enum class Shift { Off, Once, Locked };
  Shift shift() const { return shift_; }
  /// The shift key: off -> next letter -> locked -> off.
  void pressShift();

 private:
  void onMessage(const std::string& name, const engine::Dictionary& params);
  void openAddress(const std::string& name, const engine::Dictionary& params);
  void share(const engine::Dictionary& params);
  void purchase(const engine::Dictionary& params);
  void replyPurchase(bool bought, const std::string& pack);
  /// A sale: recorded, then answered once the record is in lasting storage.
  void sell(const std::string& pack);
  /// Answers a recorded sale the game has not credited yet (at start), forgets a credited one.
  void settleSales();
  void recordSale(const std::string& pack);
  void showLeaderboard();  // this device's list alone (board_panel.cpp)
  void showScores(const std::string& tab);  // the tabbed panel (board_panel.cpp)
  struct BoardLayout;
  /// The tabs down the left of the tabbed panel, `tab` marked, the recovery code at their foot.
  void addScoreTabs(engine::Node* panel, const BoardLayout& l, const std::string& tab);
  /// The chosen board's title and foot (an offered progress, the last run, the name); answers where
  /// the foot ends.
  float addBoardFrame(engine::Node* panel, const BoardLayout& l, const std::string& tab);
  /// The board's rows in `area`, or what it says while it has none.
  void addBoard(engine::Node* panel, engine::Rect area, const std::string& tab);
  void takeBoardProgress();  // the offered progress of another device taken (host_services_scores.cpp)
  void finishDaily();        // the daily run over: the player's progress back (host_services_daily.cpp)
  void showDaily(engine::Node* panel, const engine::Rect& strip, float u, float gap);  // its tab (board_panel.cpp)
  void showNameBox(engine::Node* panel, engine::Size box, float u);  // its "name" tab
  // The recovery code's box, its "recovery" tab (recovery_panel.cpp).
  void addRecoveryButton(engine::Node* panel, engine::Vec2 at, engine::Size size, float u);
  void showRecovery(RecoveryPage page);
  void showCode(engine::Node* panel, engine::Size box, float top, float bottom, float u);
  void showCodeBox(engine::Node* panel, engine::Size box, float top, float u);
  bool typeCode(const std::string& utf8);
  void eraseCode();
  void restoreTyped();
  void restoreAnswered();
  void closeRecovery();
  void saveRecoveryFile();
  void openRecoveryFile();
  /// Text brought into the code box (`from`: "pasted text", "file"), or why none came.
  void takeCodeText(const std::string& text, const std::string& problem, const std::string& from);
  /// One of the on-screen keyboard's letters as the shift would type it.
  char keyLetter(char c) const;
  void showConfirm(const std::string& pack);
  void showWatchControls();    // watch_panel.cpp
  void updateWatchControls();
  /// The rows of this device's board that a kept recording can show: each distance's newest run.
  std::vector<std::string> deviceRunFiles() const;
  void pick(const std::string& what);  // a row picked to watch: "run:<id>" or "file:<path>"
  void watchPicked();
  /// A board row that can be watched, as a button that picks it.
  engine::Ptr<engine::Node> rowButton(const std::string& what, bool mine, engine::Size box);
  void setPanel(Panel panel, engine::Ptr<engine::Node> node);
  void refreshOverlay();
  /// `text` at font `size` as centred lines no wider than `width`, broken at spaces.
  static std::vector<engine::Ptr<engine::Label>> wrapped(const std::string& text, float size, float width);
  OverlayButton* buttonAt(engine::Vec2 p) const;

  engine::Bridge& bridge_;
  Setup setup_;
  Leaderboard leaderboard_;
  std::string clipboard_;
  std::vector<std::string> opened_;

  engine::Ptr<engine::Node> root_;        // installed as the director's overlay while anything shows
  engine::Ptr<engine::Node> panelNode_;
  engine::Ptr<engine::Node> noticeNode_;
  std::vector<engine::Ptr<OverlayButton>> buttons_;   // of the shown panel
  engine::Ptr<OverlayButton> held_;
  Panel panel_ = Panel::None;
  std::string pendingPack_;               // the pack the confirm box asks about
  std::string soldPack_;                  // recorded as sold, its answer not yet posted
  std::string creditedPack_;              // answered; its record goes once the game took it
  ScoresClient* scores_ = nullptr;
  std::string tab_ = "device";
  std::string nameDraft_;                 // the name being typed in the name box
  std::string nameFrom_ = "device";       // the tab the name box was opened from, shown after it
  Shift shift_ = Shift::Off;
  std::unique_ptr<Viewer> viewer_;
  std::string watchFrom_;                 // the tab the viewer was opened from ("local": the plain list)
  long long fetching_ = 0;                // the board run whose recording is on its way
  std::string picked_;                    // the row picked to watch
  std::vector<std::pair<engine::Ptr<engine::Node>, std::string>> rowPicks_;  // rows a tap picks
  struct {
    engine::Ptr<engine::Node> fill;
    engine::Ptr<engine::Label> distance, time;
    float barWidth = 0;
    int shownDistance = -1;
    long long shownSecond = -1;
    bool shownOver = false;
  } watchShown_;
  RecoveryPage recoveryPage_ = RecoveryPage::Menu;
  std::string codeDraft_;                 // the recovery code being typed (a secret: never logged)
  std::string recoveryLine_;              // what the code box says: a problem, the file saved
  std::string noticeText_;
  double noticeLeft_ = 0;
  std::vector<std::string> toTell_;       // problems waiting for the notice shown now to go
  unsigned scoresNotices_ = 0;            // how many of the scores client's problems were told
  Recorder* recorder_ = nullptr;
  long long dailyDay_ = -1;               // the daily challenge being played, -1 none
  bool dailyShown_ = false;               // its run's screen has come in
  unsigned long dailyEnded_ = 0;          // the recorder's ended runs as it began
};

}  // namespace host
