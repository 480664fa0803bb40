// The browser build's benchmark, in one headless Chromium at 1280x720 (WebGL on SwiftShader):
// the time to draw a frame with its GL work finished, Mirvane's page against a bare page
// issuing the same WebGL calls and nothing else, and the size of what the page downloads.
//
//   node bench/web_bench.mjs [--rounds N] [--frames N] > web.jsonl
//
// Prints figure lines, one JSON object a line in the shape bench/record.py describes; a
// round's pair is the median frame time of each page in that round.
// The bare page's calls are Mirvane's own, recorded from a first load of the page: every call
// up to frame 120 replays once to set up the same state, and frame 120's calls replay on each
// animation frame. A frame's time runs from the start of its animation-frame callback to the
// end of a one-pixel readPixels after it, which waits for the GL work; both pages are timed by
// the same code. The rounds alternate the two pages' order.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

import { launch, serve, site, webDir, waitFor } from "../tests/web/web_lib.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const SECTION = "The browser build (headless Chromium, WebGL on SwiftShader, 1280 × 720)";
const RECORDED_FRAME = 120;

// Runs in both pages before their scripts. Times each animation frame (the callback and a
// one-pixel read), keeps the whole picture's checksum after frame `checksumAt`, and with
// `recordUntil` records every call on the page's WebGL context (and the extensions it got)
// until frame recordUntil + 1 begins.
function instrument({ checksumAt, recordUntil }) {
  const bench = { times: [], callbacks: [], frame: 0, checksum: null, gl: null, recording: null, recordingDone: false };
  window.bench = bench;
  const getContext = HTMLCanvasElement.prototype.getContext;
  const ids = new WeakMap();
  let nextId = 1;
  let recordingOn = recordUntil != null;
  const calls = [];
  const frameStarts = [];
  const argument = (value) => {
    if (value === undefined) return null;
    if (value === null || typeof value !== "object") return value;
    if (ArrayBuffer.isView(value)) return { array: value.constructor.name, data: Array.from(value) };
    if (Array.isArray(value)) return { list: value.slice() };
    return ids.has(value) ? { o: ids.get(value) } : null;
  };
  const resultId = (value) => {
    if (value === null || typeof value !== "object" || ArrayBuffer.isView(value) || Array.isArray(value)) return 0;
    if (!ids.has(value)) ids.set(value, nextId++);
    return ids.get(value);
  };
  const record = (target, name, args, result) => {
    if (recordingOn) calls.push([target, name, Array.from(args, argument), resultId(result)]);
  };
  // Calls `use` with each method an object's prototype chain defines.
  const eachMethod = (proto, use) => {
    for (; proto && proto !== Object.prototype; proto = Object.getPrototypeOf(proto)) {
      for (const name of Object.getOwnPropertyNames(proto)) {
        const descriptor = Object.getOwnPropertyDescriptor(proto, name);
        if (name !== "constructor" && typeof descriptor.value === "function") use(name, descriptor.value);
      }
    }
  };
  const wrapped = new WeakSet();
  const wrapExtension = (extension) => {
    if (wrapped.has(extension)) return;
    wrapped.add(extension);
    const id = ids.get(extension);
    eachMethod(Object.getPrototypeOf(extension), (name, method) => {
      extension[name] = function (...args) {
        const result = method.apply(extension, args);
        record(id, name, args, result);
        return result;
      };
    });
  };
  if (recordUntil != null) {
    const proto = WebGLRenderingContext.prototype;
    eachMethod(proto, (name, method) => {
      proto[name] = function (...args) {
        const result = method.apply(this, args);
        if (this === bench.gl) {
          record(0, name, args, result);
          if (name === "getExtension" && result && recordingOn) wrapExtension(result);
        }
        return result;
      };
    });
  }
  HTMLCanvasElement.prototype.getContext = function (...args) {
    const context = getContext.apply(this, args);
    if (this.id === "canvas" && context && !bench.gl) {
      bench.gl = context;
      bench.attributes = args[1] || {};
    }
    return context;
  };
  const pixel = new Uint8Array(4);
  const checksum = (gl) => {
    const width = gl.drawingBufferWidth, height = gl.drawingBufferHeight;
    const all = new Uint8Array(width * height * 4);
    gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, all);
    let hash = 2166136261;
    for (let i = 0; i < all.length; i++) hash = Math.imul(hash ^ all[i], 16777619) >>> 0;
    return `${width}x${height}:${hash.toString(16)}`;
  };
  const requestAnimationFrame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => requestAnimationFrame((time) => {
    const frame = bench.frame++;
    if (recordUntil != null && frame === recordUntil + 1) {
      recordingOn = false;
      const start = frameStarts[recordUntil];
      bench.recording = { attributes: bench.attributes, width: bench.gl.canvas.width, height: bench.gl.canvas.height,
                          setup: calls.slice(0, start), frame: calls.slice(start) };
      bench.recordingDone = true;
    }
    frameStarts.push(calls.length);
    const start = performance.now();
    callback(time);
    const called = performance.now();
    const gl = bench.gl;
    if (!gl) return;
    const wasOn = recordingOn;
    recordingOn = false;
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    bench.times.push(performance.now() - start);
    bench.callbacks.push(called - start);
    if (frame === checksumAt) bench.checksum = checksum(gl);
    recordingOn = wasOn;
  });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

// Loads `url` with the timing in place, lets `warm` frames pass, then keeps the times of the
// next `count` frames.
async function timeFrames(browser, url, options, { warm, count, before }) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
  await page.evaluateOnNewDocument(instrument, options);
  await page.goto(url);
  if (before) await before(page);
  const frameCount = () => page.evaluate(() => window.bench.times.length);
  if (!(await waitFor(async () => (await frameCount()) >= warm, 60000))) throw new Error(`${url}: no frames`);
  const from = await frameCount();
  if (!(await waitFor(async () => (await frameCount()) >= from + count, 120000, 250))) throw new Error(`${url}: too few frames`);
  const result = await page.evaluate((from, count) => ({
    times: window.bench.times.slice(from, from + count),
    callbacks: window.bench.callbacks.slice(from, from + count), checksum: window.bench.checksum,
  }), from, count);
  await page.close();
  if (errors.length) throw new Error(`${url}: ${errors.join(" | ")}`);
  return result;
}

async function measure(rounds, count) {
  const bare = fs.readFileSync(path.join(here, "web_bare.html"));
  // Cross-origin isolated, so that performance.now() counts in microseconds, not in 0.1 ms.
  const server = await serve({ ...site(), "bare.html": bare },
                             { "Cross-Origin-Opener-Policy": "same-origin", "Cross-Origin-Embedder-Policy": "require-corp" });
  const browser = await launch([], { width: 1280, height: 720 });

  // The recording, from a load of its own.
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(instrument, { checksumAt: RECORDED_FRAME, recordUntil: RECORDED_FRAME });
  await page.goto(server.url);
  if (!(await waitFor(() => page.evaluate(() => window.bench.recordingDone), 60000))) throw new Error("no recording");
  const recording = await page.evaluate(() => window.bench.recording);
  const recordedChecksum = await page.evaluate(() => window.bench.checksum);
  const isolated = await page.evaluate(() => window.crossOriginIsolated);
  const renderer = await page.evaluate(() => {
    const gl = window.bench.gl;
    const info = gl.getExtension("WEBGL_debug_renderer_info");
    return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
  });
  // Headless Chromium asks for no icon; a desktop browser does.
  const downloaded = [...new Set([...server.requests, "favicon.ico"])].filter((name) => name !== "bare.html");
  await page.close();
  const frameCalls = {};
  for (const [, name] of recording.frame) frameCalls[name] = (frameCalls[name] || 0) + 1;

  const replayFirst = async (barePage) => {
    await barePage.evaluate((recording) => window.replay(recording), recording);
  };
  const runs = [];
  for (let round = 0; round < rounds; round++) {
    const timeMirvane = () => timeFrames(browser, server.url, {}, { warm: 60, count });
    const timeBare = () => timeFrames(browser, server.url + "bare.html", { checksumAt: 0 }, { warm: 60, count, before: replayFirst });
    let mirvane, reference;
    if (round % 2 === 0) {
      mirvane = await timeMirvane();
      reference = await timeBare();
    } else {
      reference = await timeBare();
      mirvane = await timeMirvane();
    }
    runs.push({ mirvane: mirvane.times, bare: reference.times, mirvaneCallbacks: mirvane.callbacks,
                bareCallbacks: reference.callbacks, bareChecksum: reference.checksum });
    process.stderr.write(`web bench: round ${round + 1}/${rounds}: ${median(mirvane.times).toFixed(3)} ms against ${median(reference.times).toFixed(3)} ms\n`);
  }
  const version = await browser.version();
  await browser.close();
  server.close();

  const sizes = downloaded.map((name) => {
    const bytes = fs.readFileSync(path.join(webDir, name));
    return { name, bytes: bytes.length, gzipped: zlib.gzipSync(bytes, { level: 9 }).length };
  });
  return {
    browser: version, renderer, framesPerRound: count, recordedFrame: RECORDED_FRAME,
    recordedChecksum, setupCalls: recording.setup.length, frameCalls,
    canvas: `${recording.width}x${recording.height}`, isolated, runs, sizes,
  };
}

const kib = (bytes) => (bytes < 1024 ? `${bytes} B` : `${(bytes / 1024).toFixed(1)} KiB`);
const line = (record) => process.stdout.write(JSON.stringify({ section: SECTION, ...record }) + "\n");
const fact = (name, value) => line({ fact: name, value });
const figure = (name, unit, program, reference, values, target = null) =>
  line({ figure: name, unit, program, reference, values, target });

function option(args, name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
}

const args = process.argv.slice(2);
const d = await measure(Number(option(args, "--rounds", 9)), Number(option(args, "--frames", 120)));
const seconds = (times) => median(times) / 1000;
const calls = Object.entries(d.frameCalls).sort((a, b) => b[1] - a[1]).map(([name, n]) => `${name} ${n}`);
fact("Browser", `${d.browser} (chromium-headless-shell); WebGL renderer ${d.renderer}`);
fact("Rounds", `${d.runs.length} of ${d.framesPerRound} frames of each page, the pages' order alternating`);
fact("Bare page", `set-up ${d.setupCalls} calls up to frame ${d.recordedFrame}; each frame ${calls.join(", ")}`);
fact("Bare frame's checksum equals Mirvane's",
     d.runs.every((run) => run.bareChecksum === d.recordedChecksum) ? `yes (${d.recordedChecksum})` : "NO: the comparison is in doubt");
fact("Cross-origin isolated (microsecond clock)", d.isolated ? "yes" : "no");
figure("Time to draw a frame, GL work finished", "s", "Mirvane's page", "bare page",
       d.runs.map((run) => [seconds(run.mirvane), seconds(run.bare)]), { at_most: 1.05 });
figure("The animation-frame callback alone, before the GL work is carried out", "s", "Mirvane's page", "bare page",
       d.runs.map((run) => [seconds(run.mirvaneCallbacks), seconds(run.bareCallbacks)]));
const sum = (files, key) => files.reduce((total, file) => total + file[key], 0);
const program = d.sizes.filter((file) => !/\.(bmp|ini)$/.test(file.name));
for (const file of d.sizes) fact(`Download: ${file.name}`, `${kib(file.bytes)}, gzipped ${kib(file.gzipped)}`);
fact("Download: the page and its program", `${kib(sum(program, "bytes"))}, gzipped ${kib(sum(program, "gzipped"))}`);
fact("Download: all", `${kib(sum(d.sizes, "bytes"))}, gzipped ${kib(sum(d.sizes, "gzipped"))}`);
process.exit(0);
