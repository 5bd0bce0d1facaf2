// Where witches and missiles come in.
#include "run/FlyerEntry.h"

#include "run/GameScene.h"

// Places a flyer just outside the screen, above the top edge or past the right one, and turns it.
// All three random draws are made whichever side comes up, so the side does not change how far the
// run's random sequence advances. The car's body must exist, as the entry from the top reads its
// x.
FlyerStart place_flyer(GameScene& run, CustomSprite* flyer, FlyerDraws& draws) {
  const float width = run.screen_size.width, height = run.screen_size.height;
  const float scale_x = run.scale_x, scale_y = run.scale_y;
  const engine::Size size = flyer->getContentSize();
  FlyerStart start;
  start.height_fraction = run.random_float(0.3f, 0.99f);
  draws.fraction = run.random_float(0.5f, 0.99f);
  draws.side_roll = int(run.random.next() % 100);
  start.from_top = draws.side_roll > 49;
  const float a = start.height_fraction;
  const float fraction = draws.fraction;
  if (start.from_top) {
    flyer->setPosition(width * fraction, height + size.height / 2 * scale_y);
    flyer->setRotation(run.rotate_missile(run.car.body()->getPositionX(), 0.1f * height, width * fraction,
                                          height + size.height * scale_y));
  } else {
    flyer->setPosition(width + size.width / 2 * scale_x, height * a);
    flyer->setRotation(
        run.rotate_missile(-size.width * scale_x, 0.15f * height, width + size.width * scale_x, height * a));
  }
  return start;
}
