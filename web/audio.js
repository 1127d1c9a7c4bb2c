// The game's sound in a browser (engine/WebAudio.cpp calls these), all of it through Web Audio's own
// nodes on the browser's audio thread: no script runs there. The effects the game mixes come a frame
// at a time while one sounds, each piece scheduled right after the last. The music the page plays by
// itself, a few seconds at a time read from the track in the game's memory as it goes (the next piece
// when one ends; a track with no file is made then, a block at a time), so the game's loop has no part
// in it. The sum goes through the
// desktop mixer's soft clip. The page hidden, the sound stops; shown again, it goes on.
// Linked in ahead of the game's own script (and into its workers, where nothing here runs).

var decantSound = null;

// The mixer's soft clip: linear up to the knee, then bending smoothly toward ±1. The shaper's input
// runs over ±1, so the sum comes in at a quarter and the curve covers ±4 of the real signal.
function decantSoftClipCurve() {
  var n = 8193, curve = new Float32Array(n), knee = 0.75;
  for (var i = 0; i < n; i++) {
    var x = 4 * (2 * i / (n - 1) - 1), a = Math.abs(x);
    var y = a <= knee ? a : knee + (1 - knee) * Math.tanh((a - knee) / (1 - knee));
    curve[i] = x < 0 ? -y : y;
  }
  return curve;
}

// Opens the sound: 1 when the browser has Web Audio, 0 where it has none.
function decantSoundOpen() {
  if (typeof AudioContext === 'undefined') return 0;
  var ctx;
  try { ctx = new AudioContext({ latencyHint: 'interactive' }); } catch (e) { return 0; }
  var quarter = ctx.createGain(), clip = ctx.createWaveShaper();
  quarter.gain.value = 0.25;
  clip.curve = decantSoftClipCurve();
  quarter.connect(clip).connect(ctx.destination);
  decantSound = { ctx: ctx, bus: quarter, out: clip, next: 0, voices: new Map(), ending: 0 };
  if (typeof autoResumeAudioContext === 'function') autoResumeAudioContext(ctx);
  document.addEventListener('visibilitychange', decantSoundShown);
  decantSoundShown();
  return 1;
}

function decantSoundClose() {
  var s = decantSound;
  if (!s) return;
  decantSound = null;
  document.removeEventListener('visibilitychange', decantSoundShown);
  s.ctx.close().catch(function () {});
}

function decantSoundSource(s, buffer, at, into) {
  var src = s.ctx.createBufferSource();
  src.buffer = buffer;
  src.connect(into || s.bus);
  src.start(at);
  return src;
}

// ---- effects: the mixer's frames, each piece right after the last ----
// A piece handed over when the last has played out starts a moment from now (the mixer puts a cushion
// of silence first).
function decantSoundQueue(ptr, frames) {
  var s = decantSound;
  if (!s) return;
  var buffer = s.ctx.createBuffer(2, frames, 44100), l = buffer.getChannelData(0), r = buffer.getChannelData(1);
  var f = HEAPF32, at = ptr >> 2;
  for (var i = 0; i < frames; i++, at += 2) {
    l[i] = f[at];
    r[i] = f[at + 1];
  }
  var start = Math.max(s.next, s.ctx.currentTime);
  decantSoundSource(s, buffer, start);
  s.next = start + frames / 44100;
}

// Frames handed over that have not been heard yet.
function decantSoundQueued() {
  var s = decantSound;
  return s ? Math.max(0, Math.round((s.next - s.ctx.currentTime) * 44100)) : 0;
}

// ---- voices: a clip the page plays by itself ----
var kDecantPieceSeconds = 4;

function decantSoundVoice(m) {
  var s = decantSound;
  if (!s) return;
  var now = s.ctx.currentTime;
  if (m.op === 'start') {
    var gain = s.ctx.createGain();
    gain.connect(s.bus);
    // The next track, asked for just as the last plays out (the game follows the end a frame later),
    // starts where that one ends, sample for sample.
    var from = s.ending > now && s.ending - now < 0.2 ? s.ending : now;
    s.ending = 0;
    var v = { m: m, gain: gain, pos: Math.floor(m.at), at: from, sources: [], over: false };
    var level = m.gain;
    if (m.fade > 0) {
      gain.gain.setValueAtTime(0, from);
      gain.gain.linearRampToValueAtTime(level, from + m.fade / m.rate);
    } else {
      gain.gain.value = level;
    }
    s.voices.set(m.id, v);
    // One piece at once, the one after it in a task of its own: the game may make them as it goes.
    decantSoundTopUp(s, v, 1);
    setTimeout(function () { decantSoundTopUp(s, v); }, 0);
    return;
  }
  var v = s.voices.get(m.id);
  if (!v) return;
  if (m.op === 'gain') {
    v.gain.gain.cancelScheduledValues(now);
    v.gain.gain.setValueAtTime(v.gain.gain.value, now);
    v.gain.gain.linearRampToValueAtTime(m.gain, now + 0.005);
  } else if (m.op === 'stop') {
    s.voices.delete(m.id);
    v.over = true;
    // At its end on the game's clock too: what is left plays out, unless the clocks parted (the page
    // was hidden) and more than a moment is left, when it fades as a stop does.
    if (m.finish && v.pos >= v.m.frames && v.at - now <= 0.15) {
      s.ending = v.at;
      return;
    }
    var end = now + Math.max(1, m.fade) / 44100;
    v.gain.gain.cancelScheduledValues(now);
    v.gain.gain.setValueAtTime(v.gain.gain.value, now);
    v.gain.gain.linearRampToValueAtTime(0, end);
    v.sources.forEach(function (src) { try { src.stop(end); } catch (e) { /* already over */ } });
  }
}

// Keeps two pieces of a voice ahead of the audio clock, the next made when one ends. The game hands
// each over from the clip as it is read (a track made as it is heard is made then), a part at a time.
var kDecantPartFrames = 16384;

function decantSoundTopUp(s, v, ahead) {
  var m = v.m, speed = m.speed > 0 ? m.speed : 1;
  while (!v.over && v.sources.length < (ahead || 2)) {
    if (v.pos >= m.frames) {
      if (!m.loop) return;
      v.pos = 0;
    }
    var n = Math.min(m.frames - v.pos, Math.round(kDecantPieceSeconds * m.rate));
    // A mono clip (the music) fills a buffer of one channel, which the nodes after it hear on both
    // sides: half the memory and copying of a stereo one.
    var ch = m.channels > 1 ? 2 : 1, buffer = s.ctx.createBuffer(ch, n, m.rate);
    var l = buffer.getChannelData(0), r = ch > 1 ? buffer.getChannelData(1) : null;
    for (var done = 0; done < n; done += kDecantPartFrames) {
      var k = Math.min(kDecantPartFrames, n - done), ptr = _decant_sound_piece(m.id, v.pos + done, k);
      // The game has stopped the voice (its stop is on its way).
      if (!ptr) { v.over = true; return; }
      var f = HEAPF32, a = ptr >> 2;
      if (!r) {
        l.set(f.subarray(a, a + k), done);
      } else {
        for (var i = done, end = done + k; i < end; i++, a += 2) { l[i] = f[a]; r[i] = f[a + 1]; }
      }
    }
    var src = decantSoundSource(s, buffer, Math.max(v.at, s.ctx.currentTime), v.gain);
    src.playbackRate.value = speed;
    v.at = Math.max(v.at, s.ctx.currentTime) + n / m.rate / speed;
    v.pos += n;
    v.sources.push(src);
    src.onended = function (e) {
      v.sources = v.sources.filter(function (x) { return x !== e.target; });
      decantSoundTopUp(s, v);
    };
  }
}

// A hidden page is silent: its context is held until the page is shown again.
function decantSoundShown() {
  var s = decantSound;
  if (!s) return;
  if (document.visibilityState === 'hidden') {
    if (s.ctx.state === 'running') s.ctx.suspend().catch(function () {});
  } else if (s.ctx.state === 'suspended' &&
             (!navigator.userActivation || navigator.userActivation.hasBeenActive)) {
    s.ctx.resume().catch(function () {});
  }
}
