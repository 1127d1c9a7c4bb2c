// The game's sound in a browser (engine/WebAudio.cpp calls these): one audio worklet on the browser's
// audio thread sums the effects the game mixed into a ring in its shared memory and the music it plays
// itself, straight from the clip's 16-bit samples in that memory, so the page's thread has no part in
// the music at all. The page hidden, the sound stops; shown again, it goes on.
// Linked in ahead of the game's own script (and into its workers, where nothing here runs).

var decantSound = null;

// The worklet's code: its text is handed to the audio thread as a module of its own.
function decantMixerWorklet() {
  // The mixer's soft clip: linear up to the knee, then bending smoothly toward ±1.
  var kKnee = 0.75;
  function softClip(x) {
    var a = Math.abs(x);
    if (a <= kKnee) return x;
    var bent = kKnee + (1 - kKnee) * Math.tanh((a - kKnee) / (1 - kKnee));
    return x < 0 ? -bent : bent;
  }

  class DecantMixer extends AudioWorkletProcessor {
    constructor(options) {
      super();
      var o = options.processorOptions;
      this.memory = o.memory;
      this.state = o.state >> 2;     // the counters, as 32-bit integers
      this.ring = o.ring >> 2;       // the effects' ring, interleaved stereo floats at o.rate
      this.ringFrames = o.ringFrames;
      this.step = o.rate / sampleRate;  // ring frames per output frame (1 when the rates agree)
      this.frac = 0;
      this.voices = [];
      this.right = new Float32Array(128);  // where a mono output would want a second channel
      this.views();
      this.port.onmessage = (e) => this.command(e.data);
    }

    // Views of the game's memory; made again once it has grown past them.
    views() {
      var b = this.memory.buffer;
      this.f32 = new Float32Array(b);
      this.i16 = new Int16Array(b);
      this.i32 = new Int32Array(b);
    }

    command(m) {
      if (m.op === 'start') {
        if (m.ptr + m.frames * m.channels * (m.bits >> 3) > this.f32.byteLength) this.views();
        var rate = m.rate / sampleRate;
        this.voices.push({
          id: m.id, at: m.bits === 16 ? m.ptr >> 1 : m.ptr >> 2, bits: m.bits, frames: m.frames,
          channels: m.channels, pos: m.at, step: rate * m.speed, gain: m.gain, target: m.gain,
          loop: m.loop, fadeIn: Math.round(m.fade / rate), fadeInTotal: Math.round(m.fade / rate),
          fadeOut: 0, fadeOutTotal: 0,
        });
        return;
      }
      var v = this.voices.find((x) => x.id === m.id);
      if (!v) return;
      if (m.op === 'gain') {
        v.target = m.gain;
      } else if (m.op === 'stop') {
        // At its end on the game's clock: the few frames still to come play out, unless the two
        // clocks parted (the page was hidden), when it fades as a stop does.
        var left = v.loop ? Infinity : (v.frames - v.pos) / v.step;
        if (m.finish && left <= 0.15 * sampleRate) v.loop = false;
        else {
          v.fadeOutTotal = Math.max(1, Math.round(m.fade * sampleRate / 44100));
          v.fadeOut = v.fadeOutTotal;
        }
      }
    }

    // Adds one voice's next `n` frames into `l` and `r`; false once it is over.
    play(v, l, r, n) {
      if (v.step === 1 && v.fadeIn === 0 && v.fadeOutTotal === 0 && v.gain === v.target &&
          v.pos === Math.floor(v.pos)) {
        return this.playStraight(v, l, r, n);
      }
      var s16 = this.i16, s32 = this.f32, scale = v.bits === 16 ? 1 / 32767 : 1;
      var src = v.bits === 16 ? s16 : s32, ch = v.channels, second = ch > 1 ? 1 : 0, frames = v.frames;
      var gainStep = (v.target - v.gain) / n;
      for (var i = 0; i < n; i++) {
        if (v.pos >= frames) {
          if (!v.loop) return false;
          v.pos -= frames;
        }
        var i0 = Math.floor(v.pos), frac = v.pos - i0;
        // Near-whole positions are snapped, so a clip at the output rate plays its samples exactly.
        if (frac < 1e-4) frac = 0;
        else if (frac > 1 - 1e-4) { i0++; frac = 0; }
        if (i0 >= frames) i0 -= frames;
        var i1 = i0 + 1 >= frames ? (v.loop ? 0 : i0) : i0 + 1;
        var a0 = src[v.at + i0 * ch] * scale, a1 = src[v.at + i0 * ch + second] * scale;
        var b0 = src[v.at + i1 * ch] * scale, b1 = src[v.at + i1 * ch + second] * scale;
        var g = v.gain + gainStep * (i + 1);
        if (v.fadeIn > 0) g *= 1 - v.fadeIn-- / v.fadeInTotal;
        if (v.fadeOutTotal > 0) {
          if (v.fadeOut <= 0) return false;
          g *= v.fadeOut-- / v.fadeOutTotal;
        }
        l[i] += g * (frac === 0 ? a0 : a0 + (b0 - a0) * frac);
        r[i] += g * (frac === 0 ? a1 : a1 + (b1 - a1) * frac);
        v.pos += v.step;
      }
      v.gain = v.target;
      return true;
    }

    // The common case, a clip at the output rate at a steady gain: its samples, scaled, in runs up to
    // its end (and on from its start when it loops).
    playStraight(v, l, r, n) {
      var src = v.bits === 16 ? this.i16 : this.f32, g = v.bits === 16 ? v.gain / 32767 : v.gain;
      var ch = v.channels, second = ch > 1 ? 1 : 0, i = 0;
      while (i < n) {
        if (v.pos >= v.frames) {
          if (!v.loop) return false;
          v.pos = 0;
        }
        var run = Math.min(n - i, v.frames - v.pos), k = v.at + v.pos * ch, end = i + run;
        for (; i < end; i++, k += ch) {
          l[i] += g * src[k];
          r[i] += g * src[k + second];
        }
        v.pos += run;
      }
      return true;
    }

    process(inputs, outputs) {
      var out = outputs[0], l = out[0], n = l.length, r = out[1] || this.right;
      var voices = this.voices, i32 = this.i32, st = this.state;
      l.fill(0);
      r.fill(0);
      // The effects the game mixed, at the ring's rate.
      var read = i32[st + 1], have = (Atomics.load(i32, st) - read) | 0;
      if (have > 0) {
        var f32 = this.f32, ring = this.ring, mask = this.ringFrames - 1;
        if (this.step === 1) {
          var take = Math.min(n, have);
          for (var i = 0; i < take; i++) {
            var at = ring + 2 * ((read + i) & mask);
            l[i] = f32[at];
            r[i] = f32[at + 1];
          }
          read = (read + take) | 0;
        } else {
          for (var j = 0; j < n && have > 1; j++) {
            var p = ring + 2 * (read & mask), q = ring + 2 * ((read + 1) & mask), f = this.frac;
            l[j] = f32[p] + (f32[q] - f32[p]) * f;
            r[j] = f32[p + 1] + (f32[q + 1] - f32[p + 1]) * f;
            this.frac += this.step;
            while (this.frac >= 1) { this.frac -= 1; read = (read + 1) | 0; have--; }
          }
        }
        Atomics.store(i32, st + 1, read);
      } else {
        this.frac = 0;
      }
      var kept = 0;
      for (var v = 0; v < voices.length; v++) {
        if (this.play(voices[v], l, r, n)) voices[kept++] = voices[v];
      }
      voices.length = kept;
      var loudest = 0;
      if (have > 0 || kept > 0) {
        for (var k = 0; k < n; k++) {
          var x = l[k], y = r[k];
          if (x > kKnee || x < -kKnee) l[k] = x = softClip(x);
          if (y > kKnee || y < -kKnee) r[k] = y = softClip(y);
          if (x > loudest) loudest = x; else if (-x > loudest) loudest = -x;
          if (y > loudest) loudest = y; else if (-y > loudest) loudest = -y;
        }
      }
      Atomics.add(i32, st + 2, 1);
      i32[st + 3] = kept;
      i32[st + 4] = Math.round(loudest * 32767);
      return true;
    }
  }
  registerProcessor('decant-mixer', DecantMixer);
}

// Opens the sound: an audio context at the game's own rate where the browser allows one (so the
// music's samples play as they are), and the worklet. 1 when it opened, 0 where the browser has no
// worklets. Messages for the worklet wait until it has loaded.
function decantSoundOpen(state, ring, ringFrames) {
  if (typeof AudioContext === 'undefined' || typeof AudioWorkletNode === 'undefined') return 0;
  var ctx;
  try {
    ctx = new AudioContext({ sampleRate: 44100, latencyHint: 'interactive' });
  } catch (e) {
    try { ctx = new AudioContext({ latencyHint: 'interactive' }); } catch (e2) { return 0; }
  }
  if (!ctx.audioWorklet) { ctx.close(); return 0; }
  var s = decantSound = { ctx: ctx, node: null, waiting: [] };
  if (typeof autoResumeAudioContext === 'function') autoResumeAudioContext(ctx);
  var url = URL.createObjectURL(new Blob(['(' + decantMixerWorklet.toString() + ')();'],
                                         { type: 'text/javascript' }));
  ctx.audioWorklet.addModule(url).then(function () {
    URL.revokeObjectURL(url);
    if (decantSound !== s) return;
    s.node = new AudioWorkletNode(ctx, 'decant-mixer', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
      processorOptions: { memory: wasmMemory, state: state, ring: ring, ringFrames: ringFrames, rate: 44100 },
    });
    s.node.connect(ctx.destination);
    s.waiting.forEach(function (m) { s.node.port.postMessage(m); });
    s.waiting = [];
  }).catch(function (e) {
    console.warn('audio: the sound worklet did not load (' + e + '); playing silently');
  });
  document.addEventListener('visibilitychange', decantSoundShown);
  decantSoundShown();
  return 1;
}

function decantSoundClose() {
  var s = decantSound;
  if (!s) return;
  decantSound = null;
  document.removeEventListener('visibilitychange', decantSoundShown);
  if (s.node) s.node.disconnect();
  s.ctx.close().catch(function () {});
}

function decantSoundVoice(m) {
  var s = decantSound;
  if (!s) return;
  if (s.node) s.node.port.postMessage(m);
  else s.waiting.push(m);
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
