// The page's own buttons beside the game (never part of a game screen): full screen by touch in a
// browser tab, with the orientation locked to landscape where the browser allows it, and an
// install button once the browser offers installation. Both rest while a run is played (a thumb
// near the edge must not leave the game), on the automation page and behind the upright cover.
var kobiChrome = {installPrompt: null, playing: false, box: null};

function kobiInstalled() {
  var mode = function(m) { return window.matchMedia && matchMedia('(display-mode: ' + m + ')').matches; };
  return mode('standalone') || mode('fullscreen') || mode('minimal-ui') || navigator.standalone === true;
}
function kobiFullscreenNow() { return !!(document.fullscreenElement || document.webkitFullscreenElement); }
function kobiFullscreenOffered() {
  var el = document.documentElement;
  return kobiTouchScreen() && !kobiInstalled() && !kobiFullscreenNow() &&
         !!(el.requestFullscreen || el.webkitRequestFullscreen) &&
         document.fullscreenEnabled !== false;
}

function kobiEnterFullscreen() {
  var el = document.documentElement;
  var asked = el.requestFullscreen ? el.requestFullscreen({navigationUI: 'hide'})
                                   : Promise.resolve(el.webkitRequestFullscreen());
  Promise.resolve(asked).then(function() {
    // Only a full-screen page may lock the orientation, and not every browser lets it.
    if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
  }).catch(function() {}).then(kobiChromeUpdate);
}
function kobiInstall() {
  var offer = kobiChrome.installPrompt;
  if (!offer) return;
  kobiChrome.installPrompt = null;   // a prompt is shown once
  offer.prompt();
  Promise.resolve(offer.userChoice).catch(function() {}).then(kobiChromeUpdate);
  kobiChromeUpdate();
}

// A button of the page: the game never sees its pointers. Touch acts on the finger's lift (a
// gesture the browser takes for full screen), mouse and keys on the click.
function kobiChromeButton(id, label, act) {
  var b = document.createElement('button');
  b.id = id;
  b.type = 'button';
  b.className = 'chrome';
  b.setAttribute('aria-label', label);
  b.title = label;
  b.style.display = 'none';
  ['pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'touchstart', 'touchend'].forEach(function(type) {
    b.addEventListener(type, function(e) { e.stopPropagation(); });
  });
  b.addEventListener('pointerup', function(e) { if (e.pointerType !== 'mouse') { e.preventDefault(); act(); } });
  b.addEventListener('click', function(e) { if (e.pointerType !== 'touch' && e.pointerType !== 'pen') act(); });
  return b;
}

function kobiChromeInstall() {
  if (kobiChrome.box || kobiAutomated || !document.body) return;
  var box = document.createElement('div');
  box.id = 'chrome';
  box.appendChild(kobiChromeButton('fullscreen', 'Full screen', kobiEnterFullscreen));
  var install = kobiChromeButton('install', 'Install', kobiInstall);
  install.textContent = 'Install';
  box.appendChild(install);
  document.body.appendChild(box);
  kobiChrome.box = box;
  kobiChromeUpdate();
}

/// Shows each button by its rules; told of every change that bears on them.
function kobiChromeUpdate() {
  if (!kobiChrome.box) return;
  var resting = kobiChrome.playing || !kobiStarted || kobiAway.upright;
  document.getElementById('fullscreen').style.display = !resting && kobiFullscreenOffered() ? 'block' : 'none';
  document.getElementById('install').style.display =
      !resting && kobiChrome.installPrompt && !kobiInstalled() ? 'block' : 'none';
}
/// Called after every played frame with whether a run is being played.
function kobiChromePlaying(playing) {
  if (playing === kobiChrome.playing) return;
  kobiChrome.playing = playing;
  kobiChromeUpdate();
}

window.addEventListener('beforeinstallprompt', function(e) {
  e.preventDefault();   // the page's own button asks, not the browser's bar over the game
  kobiChrome.installPrompt = e;
  kobiChromeUpdate();
});
window.addEventListener('appinstalled', function() {
  kobiChrome.installPrompt = null;
  kobiChromeUpdate();
});
document.addEventListener('fullscreenchange', kobiChromeUpdate);
document.addEventListener('webkitfullscreenchange', kobiChromeUpdate);
kobiPage.chrome = function() {
  var shown = function(id) { var b = document.getElementById(id); return !!b && b.style.display !== 'none'; };
  return {fullscreen: shown('fullscreen'), install: shown('install')};
};
