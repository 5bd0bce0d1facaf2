// The run screen's fixed numbers that more than one source (or a test) finds again: the tags of
// children looked up later, the drawing order of its layers, and the numbered particle effects.
#pragma once

namespace run_ids {

// ---- Tags of children and actions found again ------------------------------------------------
constexpr int kSavePriceTag = 400;       // the continue's price label
constexpr int kBoosterExhaustTag = 444;  // effect 15 on the car
constexpr int kExhaustTag = 445;         // effect 9 on the car
constexpr int kContactEffectTag = 446;   // effect 5: something running into the car
constexpr int kCarBlinkTag = 447;        // the car's fade when something runs into it
constexpr int kShakeTag = 448;           // the screen's shake action
constexpr int kMonsterEntryTag = 450;    // the monster's entry move, which the hover takes over from
constexpr int kMonsterHoverStartTag = 451;  // the wait for the monster's first hover step
constexpr int kBlastExplosionTag = 499;  // the cannon blast's three pictures
constexpr int kBlastBoomTag = 500;
constexpr int kBlastWhiteTag = 501;
constexpr int kWarningSignTag = 500;     // a missile's blinking sign (shares the boom's number)
constexpr int kPauseBackdropTag = 777;   // the pause panel's dim backdrop
constexpr int kSaveBackgroundTag = 778;  // the save-me prompt's picture
constexpr int kSaveTimerTag = 779;       // the save-me prompt's shrinking slab
constexpr int kPacketTag = 800;          // a falling health pack

// ---- Button tags (keys, the pad and the automation find buttons by them) -------------------
constexpr int kPauseButton = 1;         // the pause toggle of the run's HUD
constexpr int kCannonButton = 2;
constexpr int kRocketButton = 3;
constexpr int kBoosterButton = 10;      // the speed booster's badge
constexpr int kDoubleDamageButton = 15;  // the damage boosts' badges
constexpr int kTripleDamageButton = 16;
constexpr int kQuitButton = 5;          // on the pause panel
constexpr int kResumeButton = 6;
constexpr int kContinueButton = 1;      // the save-me prompt's one button

// ---- Drawing order, bottom to top -----------------------------------------------------------
constexpr int kBackgroundZ = -999;
constexpr int kRoadZ = -998;
constexpr int kCarZ = 997;
constexpr int kFlyerZ = 1000;      // witches, missiles, birds from above, the monster
constexpr int kEffectZ = 10000;    // particle effects on the screen
constexpr int kEndTitleZ = 10001;  // the game-over title and the king
constexpr int kVictoryZ = 10002;
constexpr int kEmptyButtonZ = 999994;  // the cannon's and rocket's empty pictures
constexpr int kHudMenuZ = 99;          // the HUD's buttons
constexpr int kHudZ = 999995;          // counters and floating reward labels
constexpr int kBlastWhiteZ = 999997;
constexpr int kBlastExplosionZ = 999998;
constexpr int kBlastBoomZ = 999999;
constexpr int kStoreZ = 999999;  // the shop before the run
constexpr int kFlashZ = 9999999;  // the shakes' red flash
constexpr int kWreckZ = 9999999;  // the car's flying parts
// The pause panel and the save-me prompt cover everything else of the run.
constexpr int kPauseBackdropZ = 10000000;
constexpr int kPauseMenuZ = 10000001;
constexpr int kSaveBackgroundZ = 10000000;
constexpr int kSaveTimerZ = 10000001;
constexpr int kSavePriceZ = 10000002;
constexpr int kSaveMenuZ = 10000003;

// ---- Particle effects, by the number create_particle_effect takes ----------------------------
enum ParticleEffect : int {
  kMonsterRainEffect = 1,  // rain from the top while a monster comes in
  kMonsterDeathEffect = 2,
  kBlastFireEffect = 3,      // the cannon's blast, and each wreck part's flame
  kRocketTrailEffect = 4,    // rides on the rocket
  kCarContactEffect = 5,     // an enemy running into the car
  kMonsterHitEffect = 6,     // a bullet hitting the monster
  kSkullsEffect = 8,         // the game-over sequence
  kExhaustEffect = 9,        // rides on the car, tag kExhaustTag
  kFireballDownEffect = 11,  // a monster's fireball shot down
  kRocketHitEffect = 13,
  kBoosterExhaustEffect = 15,  // rides on the car, tag kBoosterExhaustTag
  kCarBurstEffect = 16,        // the car breaking apart
  kWitchDownEffect = 17,
  kMissileDownEffect = 18,
};

}  // namespace run_ids
