// Nodes: transforms, drawing order, lookup by tag, ownership, removal with cleanup, opacity.
#include <cmath>

#include "test_engine_fixture.h"

namespace enginetest {
namespace {

using NodeTest = EngineTest;

// Builds small node trees and checks them in two ways: by asking the nodes directly for positions,
// order, parents and running work, and by drawing a screen and reading the recorded calls. Rules
// with many variants are tables of cases run through one loop, as with this type, whose fields are
// the node's settings followed by a point in its own space and the place where it must land.
// Ownership tests count destructions through tracked nodes, so they depend on which local pointers
// are still held at each step.
struct TransformCase {
  const char* name;
  Vec2 position;
  float rotation;
  Vec2 scale;
  Vec2 anchor;
  Size size;
  Vec2 local;
  Vec2 expected;  // in the parent's space
};

TEST_F(NodeTest, NodeToParentTransformTable) {
  // The last row shows the order of the steps. Local (100, 25) less the anchor point (50, 25) is
  // (50, 0); doubled it is (100, 0); a clockwise quarter turn makes it (0, -100); adding the
  // position (200, 100) gives (200, 0).
  const TransformCase cases[] = {
      {"translation only", {10, 20}, 0, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {10, 20}},
      {"anchor centres the box on the position", {200, 100}, 0, {1, 1}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {150, 75}},
      {"anchor point lands on the position", {200, 100}, 0, {1, 1}, {0.5f, 0.5f}, {100, 50}, {50, 25}, {200, 100}},
      {"clockwise rotation turns +x to -y", {0, 0}, 90, {1, 1}, {0, 0}, {0, 0}, {1, 0}, {0, -1}},
      {"clockwise rotation turns +y to +x", {0, 0}, 90, {1, 1}, {0, 0}, {0, 0}, {0, 1}, {1, 0}},
      {"negative rotation is counter-clockwise", {0, 0}, -90, {1, 1}, {0, 0}, {0, 0}, {1, 0}, {0, 1}},
      {"separate x and y scale", {0, 0}, 0, {2, 3}, {0, 0}, {0, 0}, {1, 1}, {2, 3}},
      {"scale pivots on the anchor", {50, 50}, 0, {2, 2}, {0.5f, 0.5f}, {10, 10}, {10, 10}, {60, 60}},
      {"all at once", {200, 100}, 90, {2, 2}, {0.5f, 0.5f}, {100, 50}, {100, 25}, {200, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ptr<Node> n = Node::create();
    n->setPosition(c.position);
    n->setRotation(c.rotation);
    n->setScale(c.scale.x, c.scale.y);
    n->setAnchorPoint(c.anchor);
    n->setContentSize(c.size);
    const Vec2 p = n->nodeToParentTransform().apply(c.local);
    EXPECT_NEAR(p.x, c.expected.x, 1e-4);
    EXPECT_NEAR(p.y, c.expected.y, 1e-4);
  }
}

TEST_F(NodeTest, ChildOfRotatedScaledParent) {
  Ptr<Node> parent = Node::create();
  parent->setPosition(300, 200);
  parent->setScale(2);
  parent->setRotation(90);
  Ptr<Sprite> child = Sprite::create("b.png");  // 40 x 20, centred
  child->setPosition(10, 0);
  parent->addChild(child);

  // (10, 0) in the parent, scaled by 2 and turned clockwise: 20 pixels straight down.
  const Vec2 w = child->getWorldPosition();
  EXPECT_NEAR(w.x, 300, 1e-3);
  EXPECT_NEAR(w.y, 180, 1e-3);

  // The 40 x 20 picture, doubled and turned a quarter: 40 wide and 80 high around that point.
  const Rect box = child->getWorldBoundingBox();
  EXPECT_NEAR(box.minX(), 280, 1e-3);
  EXPECT_NEAR(box.maxX(), 320, 1e-3);
  EXPECT_NEAR(box.minY(), 140, 1e-3);
  EXPECT_NEAR(box.maxY(), 220, 1e-3);

  // World and node space are inverse of each other.
  const Vec2 local = child->convertToNodeSpace({310, 170});
  // Only the round trip is checked, so this holds wherever node space has its origin.
  const Vec2 back = child->convertToWorldSpace(local);
  EXPECT_NEAR(back.x, 310, 1e-3);
  EXPECT_NEAR(back.y, 170, 1e-3);
}

TEST_F(NodeTest, DefaultAnchors) {
  // Containers are anchored at their bottom left corner and pictures at their centre, so the same
  // position means a different place for each kind.
  EXPECT_EQ(Node::create()->getAnchorPoint(), Vec2(0, 0));
  EXPECT_EQ(Layer::create()->getAnchorPoint(), Vec2(0, 0));
  EXPECT_EQ(Scene::create()->getAnchorPoint(), Vec2(0, 0));
  EXPECT_EQ(Menu::create({})->getAnchorPoint(), Vec2(0, 0));
  EXPECT_EQ(Sprite::create("a.png")->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(MenuItemImage::create("a.png", "b.png", nullptr)->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

// Reads the children in the order the parent stores them. Tests tag each child with its insertion
// index, so the result shows how sorting moved them.
std::vector<int> tagsInOrder(const Node& n) {
  std::vector<int> tags;
  for (const auto& c : n.getChildren()) tags.push_back(c->getTag());
  return tags;
}

TEST_F(NodeTest, ChildrenSortByZKeepingInsertionOrderForEqualZ) {
  struct Case {
    std::vector<int> zs;           // z of the child tagged by its index
    std::vector<int> expectedTags;
  };
  // In the third row tags 1 and 4 have z -1 and come first, then tags 0, 2 and 5 with z 0 in the
  // order they were added, then tag 3 with z 2.
  const Case cases[] = {
      {{0, 0, 0}, {0, 1, 2}},
      {{2, 1, 0}, {2, 1, 0}},
      {{0, -1, 0, 2, -1, 0}, {1, 4, 0, 2, 5, 3}},
      {{5, 5, -5, 5, -5}, {2, 4, 0, 1, 3}},
  };
  for (const auto& c : cases) {
    Ptr<Node> parent = Node::create();
    for (size_t i = 0; i < c.zs.size(); ++i) parent->addChild(Node::create(), c.zs[i], int(i));
    EXPECT_EQ(tagsInOrder(*parent), c.expectedTags);
  }
}

TEST_F(NodeTest, SetLocalZOrderResortsStably) {
  Ptr<Node> parent = Node::create();
  for (int i = 0; i < 4; ++i) parent->addChild(Node::create(), 0, i);
  // The only child with z 1 moves behind the three that stayed at 0, and those keep their order.
  parent->getChildByTag(0)->setLocalZOrder(1);
  EXPECT_EQ(tagsInOrder(*parent), (std::vector<int>{1, 2, 3, 0}));
  // The lookup goes by tag, so the earlier move does not matter: this is still the child added
  // third. It goes to the front, and 1, 3, 0 stay as they were.
  parent->getChildByTag(2)->setLocalZOrder(-1);
  EXPECT_EQ(tagsInOrder(*parent), (std::vector<int>{2, 1, 3, 0}));
}

TEST_F(NodeTest, ChildByTagIsTheFirstMatchAndRemoveByTagTakesOnlyIt) {
  Ptr<Node> parent = Node::create();
  Ptr<Node> first = Node::create(), second = Node::create();
  parent->addChild(first, 0, 7);
  parent->addChild(second, 0, 7);
  parent->addChild(Node::create(), 0, 8);
  EXPECT_EQ(parent->getChildByTag(7), first.get());
  EXPECT_EQ(parent->getChildByTag(99), nullptr);
  // `first` is still held here, which is why its parent can be asked for after the removal.
  parent->removeChildByTag(7);
  EXPECT_EQ(parent->getChildByTag(7), second.get());
  EXPECT_EQ(first->getParent(), nullptr);
  EXPECT_EQ(parent->getChildren().size(), 2u);
}

TEST_F(NodeTest, AddChildWithTagMinusOneKeepsTheChildsTag) {
  Ptr<Node> parent = Node::create();
  Ptr<Node> child = Node::create();
  child->setTag(42);
  // The tag argument is left out, and its default must not overwrite the 42 set before.
  parent->addChild(child, 3);
  EXPECT_EQ(child->getTag(), 42);
  EXPECT_EQ(child->getLocalZOrder(), 3);
}

TEST_F(NodeTest, TheParentKeepsChildrenAlive) {
  DeathCount destroyed = deathCount();
  Ptr<Node> parent = Node::create();
  // Nothing but the parent holds this child, unlike the next one, which `kept` holds too.
  parent->addChild(make<Tracked<>>(destroyed));
  Ptr<Node> kept = make<Tracked<>>(destroyed);
  parent->addChild(kept);
  EXPECT_EQ(*destroyed, 0);

  parent->getChildren()[0]->removeFromParent();  // its only owner was the parent
  EXPECT_EQ(*destroyed, 1);

  parent = nullptr;  // the kept child outlives its parent and forgets it
  EXPECT_EQ(*destroyed, 1);
  // A parent has to clear this link when it dies; a child held elsewhere would otherwise point at
  // a freed node.
  EXPECT_EQ(kept->getParent(), nullptr);
  kept = nullptr;
  EXPECT_EQ(*destroyed, 2);
}

TEST_F(NodeTest, AddingToAnotherParentMovesTheChild) {
  Ptr<Node> a = Node::create(), b = Node::create(), child = Node::create();
  a->addChild(child);
  // Added without being removed from `a` first: addChild() itself takes the child out of its old
  // parent, so a node is never in two lists.
  b->addChild(child);
  EXPECT_TRUE(a->getChildren().empty());
  EXPECT_EQ(child->getParent(), b.get());
}

TEST_F(NodeTest, RemoveWithCleanupStopsTheSubtreesActionsAndTimers) {
  struct Case {
    bool cleanup;
    int expectedActions;
    bool expectedScheduled;
  };
  for (const Case c : {Case{true, 0, false}, Case{false, 1, true}}) {
    SCOPED_TRACE(c.cleanup ? "with cleanup" : "without cleanup");
    Ptr<Layer> screen = runScreen();
    Ptr<Node> child = Node::create();
    Ptr<Node> grandchild = Node::create();
    child->addChild(grandchild);
    screen->addChild(child);
    int ticks = 0;
    grandchild->schedule("tick", [&] { ++ticks; }, 0);
    // Lasts 10 s, far longer than the few frames run here, so the action can disappear only
    // through cleanup and not by finishing.
    grandchild->runAction(MoveBy::create(10, {100, 0}));
    frames(1);
    EXPECT_EQ(ticks, 1);

    // The call is made on the child but the timer and action belong to the grandchild, so cleanup
    // has to reach the whole subtree.
    child->removeFromParent(c.cleanup);
    EXPECT_FALSE(grandchild->isRunning());
    EXPECT_EQ(grandchild->getNumberOfRunningActions(), c.expectedActions);
    EXPECT_EQ(grandchild->isScheduled("tick"), c.expectedScheduled);
    const Vec2 at = grandchild->getPosition();
    frames(3);
    EXPECT_EQ(ticks, 1);  // off the scene nothing runs either way
    EXPECT_EQ(grandchild->getPosition(), at);

    screen->addChild(child);  // back on the scene: only what was not cleaned up goes on
    frames(1);
    // Without cleanup the kept timer fires once for the new frame, 1 + 1 = 2, and does not catch
    // up on the three frames spent off the scene.
    EXPECT_EQ(ticks, c.cleanup ? 1 : 2);
  }
}

TEST_F(NodeTest, VisibleInTreeNeedsEveryAncestor) {
  Ptr<Node> a = Node::create(), b = Node::create(), c = Node::create();
  a->addChild(b);
  b->addChild(c);
  EXPECT_TRUE(c->isVisibleInTree());
  b->setVisible(false);
  // The node's own flag is still set; hiding its parent is enough. Hiding does not work upwards,
  // so `a` stays visible.
  EXPECT_FALSE(c->isVisibleInTree());
  EXPECT_TRUE(a->isVisibleInTree());
}

TEST_F(NodeTest, OpacityMultipliesDownTheTreeWhenDrawn) {
  Ptr<Layer> screen = runScreen();
  Ptr<Node> holder = Node::create();
  holder->setOpacity(128);
  Ptr<Sprite> sprite = Sprite::create("a.png");
  sprite->setOpacity(128);
  sprite->setColor({255, 0, 10});
  holder->addChild(sprite);
  screen->addChild(holder);
  director()->drawScene();
  ASSERT_EQ(graphics.draws.size(), 1u);
  const Color4B c = graphics.draws[0].vertices[0].color;
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.g, 0);
  EXPECT_EQ(c.b, 10);
  // About 64: 128/255 is applied once for the holder and once for the sprite. The tolerance leaves
  // room for rounding to whole numbers. Colour is not scaled by the opacity, as the three checks
  // above show.
  EXPECT_NEAR(c.a, 255.0 * (128.0 / 255) * (128.0 / 255), 1.0);
}

TEST_F(NodeTest, DrawingOrderPutsNegativeZBelowTheParentAndSkipsHiddenSubtrees) {
  Ptr<Layer> screen = runScreen();
  Ptr<Sprite> parent = Sprite::create("a.png");
  Ptr<Sprite> below = Sprite::create("b.png");
  Ptr<Sprite> above = Sprite::create("f1.png");
  Ptr<Sprite> hidden = Sprite::create("f2.png");
  parent->addChild(above, 1);
  // Added after `above` but drawn before it, so the order comes from z and not from the calls.
  parent->addChild(below, -1);
  parent->addChild(hidden, 2);
  hidden->setVisible(false);
  // Visible by its own flag, and still not drawn because its parent is hidden.
  hidden->addChild(Sprite::create("f3.png"));
  screen->addChild(parent);
  director()->drawScene();
  std::vector<std::string> order;
  for (const auto& d : graphics.draws) order.push_back(d.texture ? d.texture->name() : "flat");
  EXPECT_EQ(order, (std::vector<std::string>{"b.png", "a.png", "f1.png"}));
  // Three pictures of two triangles each, so neither hidden sprite was sent to the backend.
  EXPECT_EQ(graphics.trianglesDrawn(), 6);
}

}  // namespace
}  // namespace enginetest
