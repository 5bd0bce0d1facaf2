// Actions: interval values, sequences and their hand-over of time, repetition, easing,
// composing movers, frame animation and call-backs that remove their own node.
#include <cmath>
#include <functional>

#include "test_engine_fixture.h"

namespace enginetest {
namespace {

// One frame at 60 frames a second: frame counts below turn into seconds by dividing by 60, so 30
// frames are 0.5 s.
constexpr float kFrame = 1.0f / 60.0f;

// Each test starts with a fresh screen that the director is already running, because sprites only
// act once they hang under a running scene.
class ActionsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    screen = runScreen();
  }
  Ptr<Sprite> addSprite() {
    Ptr<Sprite> s = Sprite::create("a.png");
    screen->addChild(s);
    return s;
  }
  Ptr<Layer> screen;
};

// One row of the table. The action is built by a function, so each row gets a new one after its
// sprite has been put in the start state.
struct IntervalCase {
  const char* name;
  std::function<void(Node&)> before;          // start state
  std::function<Ptr<Action>()> action;        // a 1 s action
  std::function<float(const Node&)> read;     // the property it changes
  // Expected values after 30 and after 61 frames. Scale-by 2 from scale 2 ends at 4 and passes 3
  // halfway.
  float atHalf, atEnd;
};

TEST_F(ActionsTest, IntervalActionsTable) {
  // The two rotate-to rows that cross 0 or 360 fold the angle into 0 to 360 before comparing,
  // since the node may hold a value outside it. From 10 to 350 the short way is -20 degrees,
  // ending at -10: -10 + 720 = 710, and 710 mod 360 = 350.
  const IntervalCase cases[] = {
      {"move-to", [](Node& n) { n.setPosition(0, 0); }, [] { return Ptr<Action>(MoveTo::create(1, {100, 40})); },
       [](const Node& n) { return n.getPositionX(); }, 50, 100},
      {"move-by", [](Node& n) { n.setPosition(10, 10); }, [] { return Ptr<Action>(MoveBy::create(1, {0, -40})); },
       [](const Node& n) { return n.getPositionY(); }, -10, -30},
      {"scale-to one factor", [](Node& n) { n.setScale(1); }, [] { return Ptr<Action>(ScaleTo::create(1, 3)); },
       [](const Node& n) { return n.getScaleY(); }, 2, 3},
      {"scale-to x and y", [](Node& n) { n.setScale(1); }, [] { return Ptr<Action>(ScaleTo::create(1, 3, 5)); },
       [](const Node& n) { return n.getScaleY(); }, 3, 5},
      {"scale-by multiplies", [](Node& n) { n.setScale(2); }, [] { return Ptr<Action>(ScaleBy::create(1, 2)); },
       [](const Node& n) { return n.getScaleX(); }, 3, 4},
      {"rotate-by", [](Node& n) { n.setRotation(10); }, [] { return Ptr<Action>(RotateBy::create(1, 360)); },
       [](const Node& n) { return n.getRotation(); }, 190, 370},
      {"rotate-to the short way up through 360", [](Node& n) { n.setRotation(350); },
       [] { return Ptr<Action>(RotateTo::create(1, 10)); },
       [](const Node& n) { return std::fmod(n.getRotation() + 720.0f, 360.0f); }, 0, 10},
      {"rotate-to the short way down through 0", [](Node& n) { n.setRotation(10); },
       [] { return Ptr<Action>(RotateTo::create(1, 350)); },
       [](const Node& n) { return std::fmod(n.getRotation() + 720.0f, 360.0f); }, 0, 350},
      {"rotate-to lands on the angle asked", [](Node& n) { n.setRotation(0); },
       [] { return Ptr<Action>(RotateTo::create(1, 178)); }, [](const Node& n) { return n.getRotation(); }, 89, 178},
      {"fade-to", [](Node& n) { n.setOpacity(255); }, [] { return Ptr<Action>(FadeTo::create(1, 55)); },
       [](const Node& n) { return float(n.getOpacity()); }, 155, 55},
      {"tint-to", [](Node& n) { n.setColor({255, 255, 255}); },
       [] { return Ptr<Action>(TintTo::create(1, Color3B(55, 0, 0))); },
       [](const Node& n) { return float(n.getColor().r); }, 155, 55},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ptr<Sprite> s = addSprite();
    c.before(*s);
    s->runAction(c.action());
    frames(30);
    EXPECT_NEAR(c.read(*s), c.atHalf, 1.0);
    // One frame more than the second half needs, so that rounding in the summed frame times cannot
    // leave the action just short of its end. The end value is then checked far more tightly than
    // the middle one.
    frames(31);
    EXPECT_NEAR(c.read(*s), c.atEnd, 1e-3);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0);
  }
}

TEST_F(ActionsTest, StepsReadTheirStartValuesWhenTheyStart) {
  Ptr<Sprite> s = addSprite();
  s->setPosition(0, 0);
  s->setScale(1);
  s->runAction(Sequence::create({DelayTime::create(0.5f), MoveTo::create(0.5f, {100, 0}), ScaleTo::create(0.5f, 3)}));
  frames(15);
  s->setPosition(50, 0);  // moved before the move-to starts: it goes from here
  s->setScale(2);         // and the scale-to from this scale
  // 45 frames are 0.75 s: the delay took 0.5 s, and the move is halfway from 50 to 100, at 75. Had
  // it taken its start when the sequence was created, it would be at 50.
  frames(15 + 15);
  EXPECT_NEAR(s->getPositionX(), 75, 1.0);
  // At 1.25 s the scale-to is halfway through its own 0.5 s, so it stands between 2 and 3.
  frames(30);
  EXPECT_NEAR(s->getScale(), 2.5f, 0.05);
}

TEST_F(ActionsTest, AnActionReadsItsStartValuesAtItsFirstStep) {
  // Set up after runAction in the same frame: the move still goes from where the node was put.
  struct Case {
    const char* name;
    std::function<Ptr<Action>()> action;
    // The move-to ends at 100 wherever it starts; the move-by ends at 50 + 100 = 150, where an end
    // worked out from the old x of 0 would give 100.
    Vec2 expectedEnd;
  };
  const Case cases[] = {
      {"move-to", [] { return Ptr<Action>(MoveTo::create(0.5f, {100, 0})); }, {100, 0}},
      {"move-by", [] { return Ptr<Action>(MoveBy::create(0.5f, {100, 0})); }, {150, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ptr<Sprite> s = addSprite();
    s->setPosition(0, 0);
    s->runAction(c.action());
    s->setPosition(50, 0);
    frames(31);
    EXPECT_NEAR(s->getPositionX(), c.expectedEnd.x, 1e-3);
  }
}

TEST_F(ActionsTest, StoppingAnActionBeforeItsFirstStepChangesNothing) {
  Ptr<Sprite> s = addSprite();
  // A restoring animation is the telling case: stopping it normally puts a picture back, but here
  // it has not shown a frame yet, so the sprite must simply keep its own.
  Ptr<Animation> anim = Animation::create(0.1f, true);
  anim->addFrame("f1.png");
  Action* a = s->runAction(Animate::create(anim));
  s->runAction(MoveBy::create(1, {10, 0}));
  // Stops just this action; the move-by added after it must stay, hence the count of 1.
  s->stopAction(a);
  EXPECT_EQ(s->getNumberOfRunningActions(), 1);
  s->stopAllActions();
  EXPECT_EQ(s->getNumberOfRunningActions(), 0);
  frames(3);
  EXPECT_EQ(s->getPictureName(), "a.png");
}

TEST_F(ActionsTest, InstantStepsRunInTheFrameTheyAreReachedAndLeftoverTimeFlowsOn) {
  Ptr<Sprite> s = addSprite();
  s->setPosition(0, 0);
  // Both live outside the loop because the call-back captures them by reference and reads the
  // current frame number when it runs.
  int calledInFrame = -1, frame = 0;
  // 0.11 s ends inside the 7th frame; the call-back runs then and the move gets the rest of that frame.
  s->runAction(Sequence::create({DelayTime::create(0.11f), CallFuncN::create([&](Node*) { calledInFrame = frame; }),
                                 MoveBy::create(1, {600, 0})}));
  for (frame = 1; frame <= 7; ++frame) director()->mainLoop(kFrame);
  EXPECT_EQ(calledInFrame, 7);
  // Seven frames are 0.1167 s, so about 0.0067 s is left after the delay. At 600 units a second
  // the move has covered about 4 units; dropping the leftover would leave it at 0.
  const float leftover = 7 * kFrame - 0.11f;
  EXPECT_NEAR(s->getPositionX(), 600 * leftover, 0.05);
}

TEST_F(ActionsTest, ALongFrameRunsSeveralStepsOfASequence) {
  Ptr<Sprite> s = addSprite();
  s->setPosition(0, 0);
  std::vector<int> calls;
  s->runAction(Sequence::create({MoveBy::create(0.2f, {10, 0}), CallFuncN::create([&](Node*) { calls.push_back(1); }),
                                 MoveBy::create(0.2f, {10, 0}), CallFuncN::create([&](Node*) { calls.push_back(2); }),
                                 MoveBy::create(1, {100, 0})}));
  // A single 0.5 s step has to finish both 0.2 s moves, run both call-backs in order and still
  // hand 0.1 s to the last move: 10 + 10 + 10 = 30.
  director()->mainLoop(0.5f);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  EXPECT_NEAR(s->getPositionX(), 20 + 10, 1e-3);  // 0.1 s into the last move
}

// Removing the node destroys it while its own sequence is in the middle of a step, so the engine
// must not touch the node or go on to later steps once the call-back returns.
TEST_F(ActionsTest, CallBackThatRemovesItsOwnNodeIsSafeAndEndsTheSequence) {
  DeathCount destroyed = deathCount();
  int after = 0;
  {
    // Tracked counts the sprite's destruction in the shared counter, which stays readable after
    // the sprite is gone.
    Ptr<Sprite> s = make<Tracked<Sprite>>(destroyed);
    s->setTexture("a.png");
    screen->addChild(s);
    s->runAction(Sequence::create({MoveBy::create(0.1f, {10, 0}),
                                   CallFuncN::create([](Node* n) { n->removeFromParent(); }),
                                   CallFuncN::create([&](Node*) { ++after; }), MoveBy::create(1, {10, 0})}));
  }  // the screen is now the only owner
  // The move takes 0.1 s, so the removal falls well inside these 10 frames (0.17 s).
  frames(10);
  EXPECT_EQ(*destroyed, 1);
  EXPECT_EQ(after, 0);
  EXPECT_TRUE(screen->getChildren().empty());
}

TEST_F(ActionsTest, CallBackThatStopsAllActionsOfItsNode) {
  Ptr<Sprite> s = addSprite();
  s->setPosition(0, 0);
  int after = 0;
  s->runAction(Sequence::create({CallFuncN::create([](Node* n) { n->stopAllActions(); }),
                                 CallFuncN::create([&](Node*) { ++after; })}));
  // Added after the sequence, so its turn in the frame comes later. The call-back has to stop it
  // too, although the node's actions are being stepped at that moment.
  s->runAction(MoveBy::create(1, {100, 0}));
  frames(5);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(s->getNumberOfRunningActions(), 0);
  EXPECT_EQ(s->getPositionX(), 0);  // the move was stopped before its first step
}

TEST_F(ActionsTest, RepeatForeverWithAnInstantReturnStep) {
  // The clouds: forever move to the left edge in 3 s, then jump back in 0 s.
  Ptr<Sprite> s = addSprite();
  s->setPosition(300, 10);
  // The second move takes no time, so each round lasts exactly 3 s and ends with the sprite back
  // at x = 300. Time left over in that frame must go into the next round, or the cycle would
  // drift.
  s->runAction(RepeatForever::create(Sequence::create({MoveTo::create(3, {0, 10}), MoveTo::create(0, {300, 10})})));
  frames(150);  // 2.5 s
  // At 100 units a second, 2.5 s take the sprite from 300 to 50.
  EXPECT_NEAR(s->getPositionX(), 50, 0.5);
  frames(60);  // 3.5 s: back at the start and half a second into the next round
  EXPECT_NEAR(s->getPositionX(), 250, 0.5);
  // 570 frames in all are 9.5 s: three full rounds and half a second of the fourth, so x is 250
  // again.
  frames(360);  // 9.5 s: still cycling
  EXPECT_NEAR(s->getPositionX(), 250, 0.5);
  EXPECT_EQ(s->getNumberOfRunningActions(), 1);
}

// How often a forever-repeated call-back runs must follow from the time passed and not from the
// number of frames, except for a round that takes no time at all.
TEST_F(ActionsTest, RepeatForeverCountsRoundsAcrossFrames) {
  struct Case {
    float delay;
    float frame;
    int frameCount;
    int expected;
  };
  const Case cases[] = {
      {1.0f, kFrame, 210, 3},  // 3.5 s
      {0.1f, 0.5f, 2, 10},     // several rounds in one long frame
      {0.0f, kFrame, 10, 10},  // takes no time: once per frame, not an endless loop
  };
  for (const auto& c : cases) {
    Ptr<Sprite> s = addSprite();
    int calls = 0;
    std::vector<Ptr<FiniteTimeAction>> steps;
    // With a delay of 0 the step is left out, so the sequence holds nothing but the instant
    // call-back and a round uses up no time.
    if (c.delay > 0) steps.push_back(DelayTime::create(c.delay));
    steps.push_back(CallFuncN::create([&](Node*) { ++calls; }));
    s->runAction(RepeatForever::create(Sequence::create(steps)));
    frames(c.frameCount, c.frame);
    EXPECT_EQ(calls, c.expected) << "delay " << c.delay;
    // The action never ends by itself and its call-back holds a reference to this round's counter.
    // Left on the screen, it would write to a dead variable in the next case's frames.
    s->removeFromParent();
  }
}

TEST_F(ActionsTest, TwoShakesAtOnceEachEndWhereTheyBegan) {
  Ptr<Sprite> s = addSprite();
  s->setPosition(100, 100);
  // The six offsets add up to zero, so every round ends where it began. Nine rounds of 6 x 0.015 s
  // last 0.81 s.
  auto shake = [] {
    std::vector<Ptr<FiniteTimeAction>> steps;
    const Vec2 offsets[] = {{0, 4}, {0, -8}, {0, 4}, {4, 0}, {-8, 0}, {4, 0}};
    for (int round = 0; round < 9; ++round)
      for (Vec2 o : offsets) steps.push_back(MoveBy::create(0.015f, o));
    return Sequence::create(steps);
  };
  s->runAction(shake());
  frames(7);
  // Starts at 7 frames, in the middle of a step of the first shake, so the sprite is off its
  // resting place. Both can still end at (100, 100) only if each move-by adds its own change
  // instead of setting a position worked out from its start.
  s->runAction(shake());
  frames(3);
  EXPECT_NE(s->getPosition(), Vec2(100, 100));
  // Brings the total to 130 frames, well past the end of the second shake at about 0.93 s.
  frames(120);
  EXPECT_NEAR(s->getPositionX(), 100, 1e-3);
  EXPECT_NEAR(s->getPositionY(), 100, 1e-3);
}

// The move-to also has a y target of 0, the y it starts from. It must not write that over the y
// which the move-by is changing, or the sprite would not reach 50.
TEST_F(ActionsTest, MoveByAddsToAMoveToRunningAtTheSameTime) {
  Ptr<Sprite> s = addSprite();
  s->setPosition(0, 0);
  s->runAction(MoveTo::create(1, {100, 0}));
  s->runAction(MoveBy::create(1, {0, 50}));
  frames(61);
  EXPECT_NEAR(s->getPositionX(), 100, 1e-3);
  EXPECT_NEAR(s->getPositionY(), 50, 1e-3);
}

TEST_F(ActionsTest, RotateBysAtTheSameTimeAddUp) {
  Ptr<Sprite> s = addSprite();
  s->setRotation(0);
  s->runAction(RotateBy::create(1, 90));
  // Ends at half time with its -30 degrees applied, and the longer rotation carries on from there:
  // 90 - 30 = 60.
  s->runAction(RotateBy::create(0.5f, -30));
  frames(61);
  EXPECT_NEAR(s->getRotation(), 60, 1e-3);
}

// Checks the curve on every frame, not just its ends. The scale goes from 0 to 1, so it equals the
// eased progress itself.
TEST_F(ActionsTest, EaseBackOutOvershootsAndSettles) {
  Ptr<Sprite> s = addSprite();
  s->setScale(0);
  s->runAction(EaseBackOut::create(ScaleTo::create(1, 1)));
  const float sBack = 1.70158f;
  float peak = 0;
  for (int f = 1; f <= 60; ++f) {
    director()->mainLoop(kFrame);
    const float t = std::min(1.0f, f * kFrame);
    const float u = t - 1;
    // At t = 0, u is -1 and the result is 0; at t = 1, u is 0 and the result is 1. In between it
    // rises to about 1.10 near t = 0.58, which is the overshoot the peak check looks for.
    const float expected = u * u * ((sBack + 1) * u + sBack) + 1;
    ASSERT_NEAR(s->getScale(), expected, 1e-3) << "frame " << f;
    peak = std::max(peak, s->getScale());
  }
  EXPECT_GT(peak, 1.05f);
  EXPECT_FLOAT_EQ(s->getScale(), 1.0f);
}

TEST_F(ActionsTest, AnimateShowsFramesAndRestoresWhenAsked) {
  struct Case {
    bool restore;
    const char* expectedAtEnd;
  };
  // Both cases run the same 0.3 s animation and differ only in what is left on the sprite once it
  // is over.
  for (const Case c : {Case{true, "a.png"}, Case{false, "f3.png"}}) {
    SCOPED_TRACE(c.restore ? "restoring" : "not restoring");
    Ptr<Sprite> s = addSprite();
    Ptr<Animation> anim = Animation::create(0.1f, c.restore);
    anim->addFrame("f1.png");
    anim->addFrame("f2.png");
    anim->addFrame("f3.png");
    s->runAction(Animate::create(anim));
    frames(3);
    EXPECT_EQ(s->getPictureName(), "f1.png");
    frames(6);  // 0.15 s
    EXPECT_EQ(s->getPictureName(), "f2.png");
    // The sprite's size must follow the frame shown, not stay that of its first picture.
    EXPECT_EQ(s->getContentSize(), Size(12, 12));
    frames(10);  // past 0.3 s
    EXPECT_EQ(s->getPictureName(), c.expectedAtEnd);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0);
  }
}

TEST_F(ActionsTest, StoppingAnAnimationRestoresTheOriginalWhenAsked) {
  Ptr<Sprite> s = addSprite();
  Ptr<Animation> anim = Animation::create(0.1f, true);
  anim->addFrame("f1.png");
  anim->addFrame("f2.png");
  s->runAction(RepeatForever::create(Animate::create(anim)));
  // 8 frames are 0.13 s, inside the second frame. No frame runs between the stop and the check
  // below, so the stop itself must restore the picture.
  frames(8);
  EXPECT_EQ(s->getPictureName(), "f2.png");
  s->stopAllActions();
  EXPECT_EQ(s->getPictureName(), "a.png");
}

// The round under way keeps its 0.2 s length, and the added frame counts from the next round. At
// 0.45 s that round is 0.25 s old and shows f3; with rounds still 0.2 s long it would be f1.
TEST_F(ActionsTest, ARepeatedAnimationTakesUpFramesAddedLater) {
  Ptr<Sprite> s = addSprite();
  Ptr<Animation> anim = Animation::create(0.1f);
  anim->addFrame("f1.png");
  anim->addFrame("f2.png");
  s->runAction(RepeatForever::create(Animate::create(anim)));
  frames(9);
  EXPECT_EQ(s->getPictureName(), "f2.png");
  anim->addFrame("f3.png");  // a round of 0.3 s from the next round on
  frames(6);                 // 0.25 s: the next round has begun
  EXPECT_EQ(s->getPictureName(), "f1.png");
  frames(12);  // 0.45 s: its third frame
  EXPECT_EQ(s->getPictureName(), "f3.png");
}

TEST_F(ActionsTest, ShowAndHide) {
  Ptr<Sprite> s = addSprite();
  s->setVisible(false);
  s->runAction(Sequence::create({Show::create(), DelayTime::create(0.5f), Hide::create()}));
  frames(1);
  EXPECT_TRUE(s->isVisible());
  // 31 frames in all, just past the 0.5 s delay, so the hide has been reached.
  frames(30);
  EXPECT_FALSE(s->isVisible());
}

TEST_F(ActionsTest, TinyDurationsFinishInTheirFirstFrame) {
  // The game vanishes a car with fade-to 0 in 0.00001 s and shrinks pictures in 0.0001 s.
  Ptr<Sprite> s = addSprite();
  int after = 0;
  s->runAction(Sequence::create({FadeTo::create(0.00001f, 0), ScaleTo::create(0.0001f, 0.5f),
                                 CallFuncN::create([&](Node*) { ++after; })}));
  // Both durations together are far shorter than one frame, so all three steps must be done after
  // it, with the exact end values set and not values near them.
  frames(1);
  EXPECT_EQ(s->getOpacity(), 0);
  EXPECT_FLOAT_EQ(s->getScale(), 0.5f);
  EXPECT_EQ(after, 1);
}

}  // namespace
}  // namespace enginetest
