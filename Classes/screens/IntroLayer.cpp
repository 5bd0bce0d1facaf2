// The splash screen: "splash.png" stretched over the whole screen, then the main page.
#include "screens/IntroLayer.h"

#include "screens/MainPage.h"
#include "screens/ScreenCommon.h"

engine::Ptr<engine::Scene> IntroLayer::scene() {
  engine::Ptr<engine::Scene> scene = engine::Scene::create();
  if (engine::Ptr<IntroLayer> layer = create()) scene->addChild(layer);
  return scene;
}

engine::Ptr<IntroLayer> IntroLayer::create() {
  engine::Ptr<IntroLayer> layer = engine::make<IntroLayer>();
  if (!layer->init()) return nullptr;
  return layer;
}

bool IntroLayer::init() {
  if (!Screen::init()) return false;

  // Stretched on both axes, so a 2048 x 1536 picture fills any screen without borders.
  engine::Ptr<engine::Sprite> splash = engine::Sprite::create("splash.png");
  splash->setPosition(screen_size.width / 2, screen_size.height / 2);
  splash->setScale(scale_x, scale_y);
  addChild(splash);

  schedule(
      "makeTransition", [this] { makeTransition(); }, 1.0f);
  return true;
}

void IntroLayer::makeTransition() {
  // Unscheduling first keeps the main page from being entered twice.
  unschedule("makeTransition");
  engine::Director::get()->replaceScene(MainPage::scene(), 1.0f, engine::Color3B::white());
}
