// Every screen at the shapes phones and tablets have, from 4:3 to 21:9: buttons and labels on
// the screen, no two buttons over one another, the main page's title clear of its buttons, the
// run's shop's counters and buy buttons on their cards, and the refill countdowns whole.
#include <algorithm>
#include <cmath>
#include <functional>

#include "screens/AfterGameScreen.h"
#include "run/GameScene.h"
#include "screens/MainPage.h"
#include "store/Store.h"
#include "store/StoreCoins.h"
#include "screens/Comic.h"
#include "run_play_util.h"

namespace gametest {
namespace {

struct Shape {
  const char* name;
  float width, height;
};
// The first five shapes keep a height of 768 and only widen, while the last two change the height
// as well and so also test the scaling. The sizes are rounded ratios: 1664 / 768 is about 2.17, as
// is 19.5 / 9.
const Shape kShapes[] = {
    {"4:3", 1024, 768},  {"16:10", 1229, 768},           {"16:9", 1366, 768},         {"19.5:9", 1664, 768},
    {"21:9", 1792, 768}, {"a phone, 19.5:9", 2048, 947}, {"a small 16:9", 1067, 600},
};

constexpr float kSlack = 0.5f;  // rounding of scaled pictures

bool inside(const Rect& box, const Rect& area) {
  return box.minX() >= area.minX() - kSlack && box.maxX() <= area.maxX() + kSlack &&
         box.minY() >= area.minY() - kSlack && box.maxY() <= area.maxY() + kSlack;
}
bool overlap(const Rect& a, const Rect& b) {
  return a.minX() < b.maxX() - kSlack && b.minX() < a.maxX() - kSlack && a.minY() < b.maxY() - kSlack &&
         b.minY() < a.maxY() - kSlack;
}
std::string describe(const Node* n) {
  std::string what = n->kind();
  if (auto* l = dynamic_cast<const Label*>(n)) what += " \"" + l->getString() + "\"";
  if (auto* b = dynamic_cast<const MenuItemImage*>(n)) what += " " + b->getPictureName();
  if (auto* s = dynamic_cast<const Sprite*>(n)) what += " " + s->getPictureName();
  return what + " tag " + std::to_string(n->getTag());
}

class LayoutShapesTest : public RunPlayTest, public ::testing::WithParamInterface<Shape> {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The base set-up comes first because it prepares the director. The size has to be in place
    // before a test creates its scene, since the screens work out positions and scales from it as
    // they are built.
    director()->setWinSize({GetParam().width, GetParam().height});
  }
  Rect screen() const { return Rect(0, 0, GetParam().width, GetParam().height); }

  /// Every visible button and label of the running scene lies on the screen, and no two buttons
  /// that take touches lie over one another (an invisible button over a counter aside).
  void expectTidy(const std::string& moment) {
    SCOPED_TRACE(moment);
    for (Node* n : allNodes()) {
      // Visibility is asked for the whole tree, so a button or label under a hidden parent is left
      // out even if its own flag is on.
      if (!n->isVisibleInTree() || (!dynamic_cast<MenuItem*>(n) && !dynamic_cast<Label*>(n))) continue;
      if (dynamic_cast<MenuItem*>(n->getParent())) continue;  // a toggle's states
      EXPECT_TRUE(inside(n->getWorldBoundingBox(), screen())) << describe(n) << " runs off the screen";
    }
    const auto areas = director()->touchAreas();
    for (size_t i = 0; i < areas.size(); ++i)
      for (size_t j = i + 1; j < areas.size(); ++j) {
        MenuItem* a = areas[i].item;
        MenuItem* b = areas[j].item;
        // A button with opacity 0 is laid over a counter on purpose to make it touchable, so
        // overlapping is its normal state.
        if (a->getOpacity() == 0 || b->getOpacity() == 0) continue;
        EXPECT_FALSE(overlap(a->getWorldBoundingBox(), b->getWorldBoundingBox()))
            << describe(a) << " and " << describe(b) << " overlap";
      }
  }
};

TEST_P(LayoutShapesTest, TheFrontScreensAreTidy) {
  struct Case {
    const char* name;
    std::function<Ptr<Scene>()> scene;
    double settle;
  };
  const Case cases[] = {
      {"Main_page", [] { return MainPage::scene(); }, 3},
      {"Store", [] { return Store::scene(); }, 2},
      {"StoreCoins", [] { return StoreCoins::scene(); }, 2},
      {"AfterGameScreen", [] { return AfterGameScreen::scene(); }, 2},
      {"comic", [] { return Comic::scene(); }, 1},
  };
  for (const Case& c : cases) {
    director()->runWithScene(c.scene());
    step(c.settle);
    expectTidy(c.name);
  }
}

TEST_P(LayoutShapesTest, TheMainPagesTitleAndCarKeepClearOfItsButtons) {
  MainPage* page = run<MainPage>(MainPage::scene());
  step(3);
  ASSERT_TRUE(page->title_logo && page->car_body);
  for (const auto& a : director()->touchAreas()) {
    if (a.item->getOpacity() == 0) continue;
    const Rect button = a.item->getWorldBoundingBox();
    EXPECT_FALSE(overlap(page->title_logo->getWorldBoundingBox(), button))
        << "the title over " << describe(a.item);
    EXPECT_FALSE(overlap(page->car_body->getWorldBoundingBox(), button))
        << "the car over " << describe(a.item);
  }
}

TEST_P(LayoutShapesTest, TheRunsShopPutsEachCounterAndBuyButtonOnItsCard) {
  game = run<GameScene>(GameScene::scene());
  step(1.5);
  const run::RunView v = view();
  ASSERT_EQ(v.panel, run::Panel::Shop);
  expectTidy("the shop");
  // The cards' columns in the panels' own pixels (the pictures are 1900 wide).
  static constexpr float columns[3][2] = {{24, 556}, {668, 1172}, {1274, 1806}};
  Sprite* upper = spritesShowing("upper_ingame.png", v.shop).at(0);
  Sprite* lower = spritesShowing("lower_ingame.png", v.shop).at(0);
  auto card = [](Sprite* panel, int column) {
    const Rect p = panel->getWorldBoundingBox();
    const float k = p.size.width / 1900;
    return Rect(p.minX() + columns[column][0] * k, p.minY(), (columns[column][1] - columns[column][0]) * k,
                p.size.height);
  };
  struct Item {
    const Node* node;
    Sprite* panel;
    int column;
  };
  const Item items[] = {
      {v.shop_booster.node, upper, 0},
      {v.shop_cannons.node, upper, 1},
      {v.shop_rockets.node, upper, 2},
      {v.shop_double_damage.node, lower, 0},
      {v.shop_triple_damage.node, lower, 2},
      {buttonWithTag(1, v.shop), upper, 0},
      {buttonWithTag(2, v.shop), upper, 1},
      {buttonWithTag(3, v.shop), upper, 2},
      {buttonWithTag(4, v.shop), lower, 0},
      {buttonWithTag(5, v.shop), lower, 2},
  };
  for (const Item& it : items) {
    ASSERT_TRUE(it.node);
    const Rect c = card(it.panel, it.column);
    const Rect box = it.node->getWorldBoundingBox();
    EXPECT_TRUE(inside(box, c)) << describe(it.node) << " x " << box.minX() << ".." << box.maxX()
                                << " off its card " << c.minX() << ".." << c.maxX();
    // Centred on it, give or take a tenth of the card.
    EXPECT_NEAR(box.minX() + box.size.width / 2, c.minX() + c.size.width / 2, c.size.width / 10)
        << describe(it.node);
  }
}

TEST_P(LayoutShapesTest, TheRunsHudPausePanelAndSaveMePromptAreTidy) {
  game = run<GameScene>(GameScene::scene());
  step(1.5);
  Ptr<Node> close = buttonWithTag(6, view().shop);
  ASSERT_TRUE(close);
  director()->touchBegan(close->getWorldPosition());
  director()->touchEnded(close->getWorldPosition());
  step(1);
  expectTidy("the run");
  // The countdowns whole at their longest (they only count down from there).
  for (const Label* countdown : {view().cannon.refill.node, view().rocket.refill.node}) {
    ASSERT_TRUE(countdown);
    EXPECT_GE(countdown->getString().size(), 2u);
    EXPECT_TRUE(inside(countdown->getWorldBoundingBox(), screen())) << describe(countdown);
    // Black digits on the dark-red empty button: a light outline, some pixels wide, that keeps
    // inside the screen too.
    EXPECT_EQ(countdown->getColor(), Color3B::black());
    const Color3B o = countdown->getOutlineColor();
    EXPECT_GT(0.299f * o.r + 0.587f * o.g + 0.114f * o.b, 200.0f) << describe(countdown);
    const float outline = countdown->getOutlineWidth() * countdown->getScaleY();
    EXPECT_GE(outline, 2.0f * screen().size.height / 390) << describe(countdown);
    const Rect box = countdown->getWorldBoundingBox();
    EXPECT_GE(box.minX() - outline, 0.0f) << describe(countdown);
  }
  MenuItem* pause = buttonWithTag(1, game);
  director()->touchBegan(pause->getWorldPosition());
  director()->touchEnded(pause->getWorldPosition());
  step(0.6);
  expectTidy("the pause panel");
  director()->touchBegan(buttonWithTag(6, view().overlay_menu)->getWorldPosition());
  director()->touchEnded(buttonWithTag(6, view().overlay_menu)->getWorldPosition());
  step(0.2);
  wreckCar();
  ASSERT_EQ(view().panel, run::Panel::SaveMe);
  step(1.0);  // the prompt slides in and the last contact's shake settles
  expectTidy("the save-me prompt");
}

INSTANTIATE_TEST_SUITE_P(Shapes, LayoutShapesTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                           // GoogleTest wants test names made of letters, digits and underscores
                           // and each one unique, so the size is used, as in 1024x768, rather than
                           // the shape's name with its colons and spaces.
                           return std::to_string(int(info.param.width)) + "x" +
                                  std::to_string(int(info.param.height));
                         });

}  // namespace
}  // namespace gametest
