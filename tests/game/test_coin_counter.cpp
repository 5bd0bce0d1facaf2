// The coin counter the main page, the after-game screen and both stores show: its board in the
// screen's top right corner once the screen has slid in, at any screen size, and the balance on
// it, a little lower on screens under 700 pixels high.
#include "screens/AfterGameScreen.h"
#include "screens/MainPage.h"
#include "screens_test_util.h"
#include "store/Store.h"
#include "store/StoreCoins.h"

namespace gametest {
namespace {

struct Counter {
  engine::Sprite* board = nullptr;
  engine::Label* label = nullptr;  // null where the screen places its balance its own way
};

// Each screen opened and slid in (the slowest slide takes 1.5 s).
class CoinCounterTest : public ScreensTest {
 protected:
  template <class T>
  T* opened(engine::Ptr<engine::Scene> scene) {
    T* screen = run<T>(std::move(scene));
    step(2);
    return screen;
  }

 public:  // named in the test's table
  Counter mainPage() {
    MainPage* s = opened<MainPage>(MainPage::scene());
    return {s->coins_board.get(), s->coins_label.get()};
  }
  Counter afterGame() {
    AfterGameScreen* s = opened<AfterGameScreen>(AfterGameScreen::scene());
    return {s->coins_board.get(), s->coins_label.get()};
  }
  Counter store() {
    Store* s = opened<Store>(Store::scene());
    return {s->coins_board.get(), s->coins_label.get()};
  }
  Counter coinStore() { return {opened<StoreCoins>(StoreCoins::scene())->coins_board.get(), nullptr}; }
};

TEST_F(CoinCounterTest, TheBoardSitsInTheTopRightCornerWithTheBalanceOnIt) {
  settings->setInt("coins", 4321);
  const struct {
    const char* screen;
    Counter (CoinCounterTest::*open)();
  } screens[] = {
      {"main page", &CoinCounterTest::mainPage},
      {"after-game screen", &CoinCounterTest::afterGame},
      {"upgrade store", &CoinCounterTest::store},
      {"coin store", &CoinCounterTest::coinStore},
  };
  struct Size {
    float w, h;
  };
  for (const auto& s : screens) {
    for (Size size : {Size{1024, 768}, Size{800, 480}, Size{1024, 699}, Size{2048, 1536}}) {
      SCOPED_TRACE(std::string(s.screen) + " at " + std::to_string(int(size.w)) + "x" +
                   std::to_string(int(size.h)));
      director()->setWinSize({size.w, size.h});
      const Counter c = (this->*s.open)();
      ASSERT_TRUE(c.board);
      const engine::Rect board = c.board->getWorldBoundingBox();
      EXPECT_NEAR(board.maxX(), size.w, 0.5);
      EXPECT_NEAR(board.maxY(), size.h, 0.5);
      EXPECT_NEAR(board.size.height, c.board->getContentSize().height * size.h / 1536, 0.5);
      if (!c.label) continue;
      EXPECT_EQ(c.label->getString(), "4321");
      const float scale = size.h / 1536, fraction = size.h < 700 ? 0.85f : 0.9f;
      EXPECT_NEAR(c.label->getPositionX(), c.board->getPositionX(), 0.5);
      EXPECT_NEAR(c.label->getPositionY(), fraction * size.h - c.label->getContentSize().height * scale, 0.5);
    }
  }
}

}  // namespace
}  // namespace gametest
