// Web Audio player for the game's music and sound effects (an Emscripten JS library).
// Sounds are decoded by the browser from the page's file system once and kept. The context
// starts suspended until the player's first gesture (the page calls unlock()), and the page
// suspends it while the tab is hidden.
var KobiAudioLibrary = {
  $KobiAudio: {
    ctx: null,
    dir: '',
    buffers: {},        // file -> Promise of an AudioBuffer (null when it cannot be decoded)
    musicGain: null,
    effectsGain: null,
    music: null,        // {file, loop, buffer, source, startedAt, offset, paused, token}
    effects: [],        // {buffer, source, startedAt, offset}
    effectsPaused: false,
    hidden: false,
    unlocked: false,
    token: 0,

    open: function(dir) {
      KobiAudio.dir = dir;
      var Ctx = window.AudioContext || window.webkitAudioContext;
      if (!Ctx) { err('audio: this browser has no Web Audio; the game runs silent'); return; }
      // The page may have made the context already, in a task of its own.
      try { KobiAudio.ctx = Module['kobiAudioContext'] || new Ctx(); } catch (e) { err('audio: ' + e); return; }
      Module['kobiAudioContext'] = null;
      KobiAudio.musicGain = KobiAudio.ctx.createGain();
      KobiAudio.effectsGain = KobiAudio.ctx.createGain();
      KobiAudio.musicGain.connect(KobiAudio.ctx.destination);
      KobiAudio.effectsGain.connect(KobiAudio.ctx.destination);
      Module['kobiAudio'] = KobiAudio;
      // Decode every sound ahead (as its data package arrives), so that an effect plays at the
      // moment it is asked for.
      var data = Module['kobiData'];
      if (data) {
        data.sounds().forEach(function(name) { KobiAudio.load(name); });
      } else {
        try {
          FS.readdir(dir).forEach(function(name) { if (/\.(mp3|ogg|wav)$/i.test(name)) KobiAudio.load(name); });
        } catch (e) {}
      }
    },
    close: function() {
      KobiAudio.stopMusic();
      KobiAudio.stopEffects();
      if (KobiAudio.ctx && KobiAudio.ctx.close) KobiAudio.ctx.close();
      KobiAudio.ctx = null;
    },
    load: function(file) {
      if (KobiAudio.buffers[file]) return KobiAudio.buffers[file];
      var ctx = KobiAudio.ctx;
      var arrived = Module['kobiData'] ? Module['kobiData'].whenFile(file) : Promise.resolve();
      var p = arrived.then(function() { return new Promise(function(resolve) {
        var bytes;
        try { bytes = FS.readFile(KobiAudio.dir + '/' + file); } catch (e) { bytes = null; }
        if (!bytes) { err('audio: cannot load sound "' + file + '"'); resolve(null); return; }
        var data = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
        var done = function(buffer) { resolve(buffer); };
        var fail = function() { err('audio: cannot decode sound "' + file + '"'); resolve(null); };
        // Older Safari only has the call-back form.
        var r = ctx.decodeAudioData(data, done, fail);
        if (r && r.then) r.then(done, fail);
      }); });
      KobiAudio.buffers[file] = p;
      return p;
    },
    // Tab hidden or shown: the context stops with it, so nothing keeps sounding.
    setHidden: function(hidden) {
      KobiAudio.hidden = hidden;
      if (!KobiAudio.ctx) return;
      if (hidden) KobiAudio.ctx.suspend();
      else if (KobiAudio.unlocked) KobiAudio.ctx.resume();
    },
    // In answer to a gesture (iOS wants a touch's end): start the context and play one silent
    // sample, which is what unlocks output on older iOS.
    unlock: function() {
      var ctx = KobiAudio.ctx;
      if (!ctx || KobiAudio.hidden) return;
      if (!KobiAudio.unlocked) {
        try {
          var b = ctx.createBuffer(1, 1, 22050), s = ctx.createBufferSource();
          s.buffer = b; s.connect(ctx.destination); s.start(0);
        } catch (e) {}
      }
      if (ctx.state !== 'running') ctx.resume();
      KobiAudio.unlocked = true;
    },
    startSource: function(buffer, gain, loop, offset) {
      var s = KobiAudio.ctx.createBufferSource();
      s.buffer = buffer;
      s.loop = loop;
      s.connect(gain);
      s.start(0, offset % buffer.duration);
      return s;
    },
    halt: function(s) { if (s) { try { s.onended = null; s.stop(0); } catch (e) {} s.disconnect(); } },
    playMusic: function(file, loop) {
      KobiAudio.stopMusic();
      if (!KobiAudio.ctx) return;
      var m = {file: file, loop: loop, buffer: null, source: null, startedAt: 0, offset: 0, paused: false};
      KobiAudio.music = m;
      KobiAudio.load(file).then(function(buffer) {
        if (KobiAudio.music !== m || !buffer) return;
        m.buffer = buffer;
        if (!m.paused) KobiAudio.startMusic(m);
      });
    },
    startMusic: function(m) {
      m.source = KobiAudio.startSource(m.buffer, KobiAudio.musicGain, m.loop, m.offset);
      m.startedAt = KobiAudio.ctx.currentTime - m.offset;
      m.source.onended = function() { if (KobiAudio.music === m && !m.loop) KobiAudio.music = null; };
    },
    stopMusic: function() {
      if (KobiAudio.music) KobiAudio.halt(KobiAudio.music.source);
      KobiAudio.music = null;
    },
    pauseMusic: function() {
      var m = KobiAudio.music;
      if (!m || m.paused) return;
      m.paused = true;
      if (m.source) {
        m.offset = KobiAudio.ctx.currentTime - m.startedAt;
        KobiAudio.halt(m.source);
        m.source = null;
      }
    },
    resumeMusic: function() {
      var m = KobiAudio.music;
      if (!m || !m.paused) return;
      m.paused = false;
      if (m.buffer) KobiAudio.startMusic(m);
    },
    playEffect: function(file) {
      if (!KobiAudio.ctx) return;
      var asked = performance.now();
      KobiAudio.load(file).then(function(buffer) {
        // A sound that could not be ready within a quarter second would come too late to belong.
        if (!buffer || !KobiAudio.ctx || performance.now() - asked > 250) return;
        var e = {buffer: buffer, source: null, startedAt: KobiAudio.ctx.currentTime, offset: 0};
        if (KobiAudio.effectsPaused) { KobiAudio.effects.push(e); return; }
        KobiAudio.startEffect(e);
        KobiAudio.effects.push(e);
      });
    },
    startEffect: function(e) {
      e.source = KobiAudio.startSource(e.buffer, KobiAudio.effectsGain, false, e.offset);
      e.startedAt = KobiAudio.ctx.currentTime - e.offset;
      e.source.onended = function() {
        var i = KobiAudio.effects.indexOf(e);
        if (i >= 0) KobiAudio.effects.splice(i, 1);
      };
    },
    pauseEffects: function() {
      if (KobiAudio.effectsPaused) return;
      KobiAudio.effectsPaused = true;
      KobiAudio.effects.forEach(function(e) {
        if (!e.source) return;
        e.offset = KobiAudio.ctx.currentTime - e.startedAt;
        KobiAudio.halt(e.source);
        e.source = null;
      });
    },
    resumeEffects: function() {
      if (!KobiAudio.effectsPaused) return;
      KobiAudio.effectsPaused = false;
      KobiAudio.effects.slice().forEach(function(e) {
        if (e.offset >= e.buffer.duration) {
          KobiAudio.effects.splice(KobiAudio.effects.indexOf(e), 1);
        } else {
          KobiAudio.startEffect(e);
        }
      });
    },
    stopEffects: function() {
      KobiAudio.effects.forEach(function(e) { KobiAudio.halt(e.source); });
      KobiAudio.effects = [];
      KobiAudio.effectsPaused = false;
    },
  },

  kobi_audio_open__deps: ['$KobiAudio'],
  kobi_audio_open: function(dir) { KobiAudio.open(UTF8ToString(dir)); },
  kobi_audio_close__deps: ['$KobiAudio'],
  kobi_audio_close: function() { KobiAudio.close(); },
  kobi_audio_play_music__deps: ['$KobiAudio'],
  kobi_audio_play_music: function(file, loop) { KobiAudio.playMusic(UTF8ToString(file), !!loop); },
  kobi_audio_stop_music__deps: ['$KobiAudio'],
  kobi_audio_stop_music: function() { KobiAudio.stopMusic(); },
  kobi_audio_pause_music__deps: ['$KobiAudio'],
  kobi_audio_pause_music: function() { KobiAudio.pauseMusic(); },
  kobi_audio_resume_music__deps: ['$KobiAudio'],
  kobi_audio_resume_music: function() { KobiAudio.resumeMusic(); },
  kobi_audio_music_volume__deps: ['$KobiAudio'],
  kobi_audio_music_volume: function(v) { if (KobiAudio.musicGain) KobiAudio.musicGain.gain.value = v; },
  kobi_audio_play_effect__deps: ['$KobiAudio'],
  kobi_audio_play_effect: function(file) { KobiAudio.playEffect(UTF8ToString(file)); },
  kobi_audio_effects_volume__deps: ['$KobiAudio'],
  kobi_audio_effects_volume: function(v) { if (KobiAudio.effectsGain) KobiAudio.effectsGain.gain.value = v; },
  kobi_audio_pause_effects__deps: ['$KobiAudio'],
  kobi_audio_pause_effects: function() { KobiAudio.pauseEffects(); },
  kobi_audio_resume_effects__deps: ['$KobiAudio'],
  kobi_audio_resume_effects: function() { KobiAudio.resumeEffects(); },
  kobi_audio_stop_effects__deps: ['$KobiAudio'],
  kobi_audio_stop_effects: function() { KobiAudio.stopEffects(); },
};
mergeInto(LibraryManager.library, KobiAudioLibrary);
