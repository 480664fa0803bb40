// The browser build's benchmark, in one headless Chromium at 1280x720 (WebGL on SwiftShader):
// the time to draw a frame with its GL work finished, Mirvane's page against a bare page
// issuing the same WebGL calls and nothing else, and the size of what the page downloads.
//
//   node bench/web_bench.mjs measure [--rounds N] [--frames N] > web.json
//   node bench/web_bench.mjs write --results bench/RESULTS.md --measured web.json \
//        --command "scripts/bench web" --started "..."
//
// The bare page's calls are Mirvane's own, recorded from a first load of the page: every call
// up to frame 120 replays once to set up the same state, and frame 120's calls replay on each
// animation frame. A frame's time runs from the start of its animation-frame callback to the
// end of a one-pixel readPixels after it, which waits for the GL work; both pages are timed by
// the same code. The rounds alternate the two pages' order.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

import { launch, serve, site, webDir, waitFor } from "../tests/web/web_lib.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const SECTION = "## The browser build (WebAssembly and WebGL)";
const RECORDED_FRAME = 120;
const TARGET = 1.05;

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
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(p * values.length))];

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
  const started = Date.now();
  const loadBefore = os.loadavg();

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
    browser: version, renderer, cpu: os.cpus()[0]?.model ?? "", cores: os.cpus().length,
    memoryGiB: os.totalmem() / 2 ** 30, loadBefore, loadAfter: os.loadavg(),
    seconds: (Date.now() - started) / 1000, framesPerRound: count, recordedFrame: RECORDED_FRAME,
    recordedChecksum, setupCalls: recording.setup.length, frameCalls,
    canvas: `${recording.width}x${recording.height}`, isolated, runs, sizes,
  };
}

const ms = (value) => `${value.toFixed(3)} ms`;
const kib = (bytes) => (bytes < 1024 ? `${bytes} B` : `${(bytes / 1024).toFixed(1)} KiB`);

// A Markdown table.
const table = (header, rows) => [`| ${header.join(" | ")} |`, `|${header.map(() => "---").join("|")}|`,
  ...rows.map((row) => `| ${row.join(" | ")} |`)];

// The run's own facts: what ran, where and how.
function facts(d) {
  const calls = Object.entries(d.frameCalls).sort((a, b) => b[1] - a[1]).map(([name, n]) => `${name} ${n}`);
  const same = d.runs.every((run) => run.bareChecksum === d.recordedChecksum);
  return table(["Fact", "Value"], [
    ["CPU", `${d.cpu}, ${d.cores} cores`], ["Memory", `${d.memoryGiB.toFixed(1)} GiB`],
    ["Load average before (1, 5, 15 min)", d.loadBefore.map((v) => v.toFixed(2)).join(" ")],
    ["Load average after", d.loadAfter.map((v) => v.toFixed(2)).join(" ")],
    ["Browser", `${d.browser} (chromium-headless-shell)`], ["WebGL renderer", d.renderer],
    ["Rounds", `${d.runs.length} of ${d.framesPerRound} frames of each page`],
    ["Bare page's set-up", `${d.setupCalls} calls, up to frame ${d.recordedFrame}`],
    ["Bare page's frame", calls.join(", ")],
    ["Bare frame's checksum equals Mirvane's", same ? "yes" : "NO: the comparison is in doubt"],
    ["Cross-origin isolated (microsecond clock)", d.isolated ? "yes" : "no"],
  ]);
}

// Each round's medians, 90th percentiles and ratio.
function roundsTable(rounds) {
  return table(["Round", "Mirvane median", "Mirvane 90th percentile", "Bare median", "Bare 90th percentile", "Ratio"],
    rounds.map((r, i) => [i + 1, ms(r.mirvane), ms(r.mirvane90), ms(r.bare), ms(r.bare90), r.ratio.toFixed(3)]));
}

// Every file the page fetched, as stored and gzipped at level 9.
function sizesTable(sizes) {
  const sum = (files, key) => files.reduce((total, file) => total + file[key], 0);
  const program = sizes.filter((file) => !/\.(bmp|ini)$/.test(file.name));
  return table(["File", "Size", "Gzipped"], [
    ...sizes.map((file) => [file.name, kib(file.bytes), kib(file.gzipped)]),
    ["the page and its program", kib(sum(program, "bytes")), kib(sum(program, "gzipped"))],
    ["all", kib(sum(sizes, "bytes")), kib(sum(sizes, "gzipped"))],
  ]);
}

// The section of RESULTS.md for the measurements: tables only; bench/README.md says how each
// figure is measured.
function section(d, command, started) {
  const rounds = d.runs.map((run) => {
    const mirvane = median(run.mirvane), bare = median(run.bare);
    return { mirvane, bare, ratio: mirvane / bare, mirvane90: percentile(run.mirvane, 0.9), bare90: percentile(run.bare, 0.9) };
  });
  const paired = median(rounds.map((r) => r.ratio));
  const mirvaneAll = median(d.runs.flatMap((run) => run.mirvane));
  const bareAll = median(d.runs.flatMap((run) => run.bare));
  const mirvaneCalls = median(d.runs.flatMap((run) => run.mirvaneCallbacks));
  const bareCalls = median(d.runs.flatMap((run) => run.bareCallbacks));
  return [
    SECTION, "", `Written by \`${command}\` on ${started}; what the figures are: bench/README.md.`, "",
    "### Machine and run", "", ...facts(d), "",
    "### Targets", "",
    ...table(["Figure", "Measured", "Reference (same run)", "Ratio", "Target", "Result"], [[
      "Time to draw a frame, GL work finished", ms(mirvaneAll), `bare page, ${ms(bareAll)}`,
      `${paired.toFixed(3)}× paired (${(mirvaneAll / bareAll).toFixed(3)}× of the medians)`, `≤ ${TARGET}×`,
      paired <= TARGET ? "met" : "MISSED"]]), "",
    "### The animation-frame callback alone (medians over every round)", "",
    ...table(["Mirvane", "Bare page", "Difference", "Share of the bare frame"], [[
      ms(mirvaneCalls), ms(bareCalls), ms(mirvaneCalls - bareCalls),
      `${((mirvaneCalls - bareCalls) / bareAll * 100).toFixed(1)} %`]]), "",
    "### Each round", "", ...roundsTable(rounds), "",
    "### What the page downloads", "", ...sizesTable(d.sizes), "",
  ].join("\n");
}

// Puts the section in place of the old one, else before the Linux program's section (whose
// writer replaces everything from its heading on), else at the end.
function write(resultsPath, text) {
  let results = fs.existsSync(resultsPath) ? fs.readFileSync(resultsPath, "utf8") : "# Mirvane benchmark results\n\n";
  const start = results.indexOf(SECTION + "\n");
  if (start >= 0) {
    const next = results.slice(start + SECTION.length).search(/\n## /);
    const end = next >= 0 ? start + SECTION.length + next + 1 : results.length;
    results = results.slice(0, start) + results.slice(end);
  }
  const linux = results.indexOf("\n## The Linux program");
  if (linux >= 0) {
    results = results.slice(0, linux + 1) + text + "\n" + results.slice(linux + 1);
  } else {
    results = results.replace(/\n*$/, "\n\n") + text;
  }
  fs.writeFileSync(resultsPath, results);
}

function option(args, name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
}

const [command, ...args] = process.argv.slice(2);
if (command === "measure") {
  const result = await measure(Number(option(args, "--rounds", 15)), Number(option(args, "--frames", 120)));
  process.stdout.write(JSON.stringify(result) + "\n");
  process.exit(0);
} else if (command === "write") {
  const measured = JSON.parse(fs.readFileSync(option(args, "--measured"), "utf8"));
  write(option(args, "--results"), section(measured, option(args, "--command", "scripts/bench web"), option(args, "--started", "")));
} else {
  console.error("usage: node bench/web_bench.mjs measure [--rounds N] [--frames N] | write --results FILE --measured FILE [--command TEXT] [--started TEXT]");
  process.exit(2);
}
