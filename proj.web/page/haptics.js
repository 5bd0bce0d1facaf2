// Short vibrations for what the game plays (felt_audio.cpp tells of it): a hit on the car, a
// monster's death, a paid continue. Never before the player has touched the page (browsers refuse
// it then, and say so in the console), never while the page is away, and a burst of hits is felt
// as one.
var KOBI_FEEL = {
  hit: {pattern: [30], gap: 250},
  kill: {pattern: [60, 50, 90], gap: 400},
  continue: {pattern: [90, 60, 160], gap: 600},
};
var kobiFelt = {last: {}};
Module['kobiFeel'] = function(what) {
  var kind = KOBI_FEEL[what];
  if (!kind || typeof navigator.vibrate !== 'function') return;
  if (!kobiGestured || (navigator.userActivation && !navigator.userActivation.hasBeenActive)) return;
  if (document.visibilityState === 'hidden' || kobiAway.upright) return;
  var now = performance.now(), last = kobiFelt.last[what];
  if (last !== undefined && now - last < kind.gap) return;
  kobiFelt.last[what] = now;
  navigator.vibrate(kind.pattern);
};
