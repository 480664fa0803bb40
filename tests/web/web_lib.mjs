// What every case of the browser build shares: a server of its own on 127.0.0.1, headless
// Chromium with WebGL on SwiftShader driven through a pipe, the plain pictures, a PNG reader
// for screenshots, and a record of the page's WebGL frames.
//
//   MIRVANE_WEB_DIR   the built page (default build/web of this tree)
//   MIRVANE_CHROMIUM  the browser (default chromium-headless-shell, else chromium, on PATH)
//   WEB_OUT           where a case leaves its screenshots and log
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const webDir = process.env.MIRVANE_WEB_DIR || path.join(here, "../../build/web");
export const outDir = process.env.WEB_OUT || path.join(here, "../../build/web-tests/any");

// The program's own files; the data files come from the built page or from a case.
export const programFiles = ["index.html", "mirvane.js", "mirvane.wasm", "favicon.ico"];
export const dataFiles = ["Mirvane.ini", "background.bmp", "background2.bmp",
                          "MUM1.bmp", "MUM2.bmp", "MUM3.bmp", "MUM4.bmp"];

let failures = 0;
const started = Date.now();
let logFile = null;

export function log(text) {
  const line = `[${((Date.now() - started) / 1000).toFixed(1)} s] ${text}`;
  console.log(line);
  if (logFile === null) {
    fs.mkdirSync(outDir, { recursive: true });
    logFile = path.join(outDir, "case.log");
    fs.writeFileSync(logFile, "");
  }
  fs.appendFileSync(logFile, line + "\n");
}

// Records a failed check; the case goes on and fails at its end.
export function check(ok, what) {
  if (ok) {
    log(`ok: ${what}`);
  } else {
    failures += 1;
    log(`FAILED: ${what}`);
  }
  return ok;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `probe` until it returns something truthy or `ms` have passed; the last result either way.
export async function waitFor(probe, ms, everyMs = 100) {
  const deadline = Date.now() + ms;
  for (;;) {
    const result = await probe();
    if (result || Date.now() >= deadline) return result;
    await sleep(everyMs);
  }
}

const contentTypes = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".ico": "image/x-icon", ".bmp": "image/bmp", ".ini": "text/plain",
};

// Serves `files`, a map from a name to its bytes, on 127.0.0.1 at a port the system picks,
// with `headers` on every answer. Every request is recorded in `server.requests`.
export async function serve(files, headers = {}) {
  const requests = [];
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname.slice(1)) || "index.html";
    requests.push(name);
    const body = Object.hasOwn(files, name) ? files[name] : null;
    if (body === null) {
      response.writeHead(404, { "Content-Type": "text/plain" });
      response.end("not found");
      return;
    }
    response.writeHead(200, { "Content-Type": contentTypes[path.extname(name)] || "application/octet-stream",
                              "Cache-Control": "no-store", ...headers });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, requests, close: () => server.close() };
}

// The built page's files, with `data` (a name to bytes, or to null for a file left out) over
// the built data files.
export function site(data = {}) {
  const files = {};
  for (const name of [...programFiles, ...dataFiles]) {
    const file = path.join(webDir, name);
    if (!fs.existsSync(file)) throw new Error(`${file} is missing; build it with scripts/build web`);
    files[name] = fs.readFileSync(file);
  }
  for (const [name, bytes] of Object.entries(data)) {
    if (bytes === null) delete files[name];
    else files[name] = bytes;
  }
  return files;
}

function onPath(name) {
  const found = spawnSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" });
  return found.status === 0 ? found.stdout.trim() : null;
}

// Debian's headless Chromium, else its full Chromium in the new headless mode.
export function chromiumCommand() {
  if (process.env.MIRVANE_CHROMIUM) return { binary: process.env.MIRVANE_CHROMIUM, headless: "shell" };
  const shell = onPath("chromium-headless-shell");
  if (shell) return { binary: shell, headless: "shell" };
  const full = onPath("chromium");
  if (full) return { binary: full, headless: true };
  throw new Error("no chromium-headless-shell or chromium on PATH (scripts/setup installs it)");
}

// Headless Chromium with WebGL drawn by SwiftShader, a profile of its own and no traffic but
// the page's; `extraArgs` such as --disable-webgl.
export async function launch(extraArgs = [], viewport = { width: 640, height: 360 }) {
  const { binary, headless } = chromiumCommand();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "mirvane-web-"));
  const args = ["--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-first-run", "--no-default-browser-check", `--user-data-dir=${profile}`, ...extraArgs];
  // Chromium refuses to start as root with its sandbox; users are never root.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: binary, headless, pipe: true, args,
                                           defaultViewport: viewport, timeout: 60000 });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Installed before the page's own scripts: counts the WebGL frames (one clear each), keeps
// the vertex counts of the last whole frame's draws, so a case sees what the program drew,
// and lists the animation frames the browser offered, each with its time stamp and whether
// the page drew in it, so a case judges the page against the rate the browser really gave.
function recordFrames() {
  const record = { frames: 0, current: [], last: [], offers: [], offer: null };
  window.mirvaneFrames = record;
  const requestAnimationFrame = window.requestAnimationFrame;
  window.requestAnimationFrame = function (callback) {
    return requestAnimationFrame.call(window, (time) => {
      record.offer = { time, drew: false };
      record.offers.push(record.offer);
      try {
        callback(time);
      } finally {
        record.offer = null;
      }
    });
  };
  const gl = WebGLRenderingContext.prototype;
  const clear = gl.clear;
  const drawArrays = gl.drawArrays;
  const drawElements = gl.drawElements;
  gl.clear = function (mask) {
    record.frames += 1;
    if (record.offer) record.offer.drew = true;
    record.last = record.current;
    record.current = [];
    return clear.call(this, mask);
  };
  gl.drawArrays = function (mode, first, count) {
    record.current.push(count);
    return drawArrays.call(this, mode, first, count);
  };
  gl.drawElements = function (mode, count, type, offset) {
    record.current.push(count);
    return drawElements.call(this, mode, count, type, offset);
  };
}

// A new page recording its frames, console lines and errors; `initScripts`, functions with
// their argument, run before the page's own scripts, after the frames' record is set up.
export async function openPage(browser, initScripts = []) {
  const page = await browser.newPage();
  const seen = { console: [], errors: [], failedRequests: [] };
  page.on("console", (message) => {
    seen.console.push({ type: message.type(), text: message.text() });
    log(`console.${message.type()}: ${message.text()}`);
  });
  page.on("pageerror", (error) => {
    seen.errors.push(error.message);
    log(`page error: ${error.message}`);
  });
  page.on("requestfailed", (request) => seen.failedRequests.push(request.url()));
  page.on("response", (response) => {
    if (response.status() >= 400) seen.failedRequests.push(`${response.status()} ${response.url()}`);
  });
  await page.evaluateOnNewDocument(recordFrames);
  for (const [script, argument] of initScripts) await page.evaluateOnNewDocument(script, argument);
  return { page, seen };
}

export const frames = (page) => page.evaluate(() => window.mirvaneFrames.frames);
export const lastFrameDraws = (page) => page.evaluate(() => window.mirvaneFrames.last);

// The animation frames offered from the `from`th on, as { time, drew }.
export const offers = (page, from = 0) => page.evaluate((from) => window.mirvaneFrames.offers.slice(from), from);
export const offerCount = (page) => page.evaluate(() => window.mirvaneFrames.offers.length);

// Waits until the page has drawn `count` more frames; false when it has not within `ms`.
export async function waitFrames(page, count, ms = 15000) {
  const start = await frames(page);
  return waitFor(async () => (await frames(page)) >= start + count, ms);
}

// A screenshot as { width, height, at(x, y) -> [r, g, b] }, also kept in the case's folder.
export async function screenshot(page, name) {
  const png = await page.screenshot({ type: "png" });
  fs.mkdirSync(outDir, { recursive: true });
  fs.writeFileSync(path.join(outDir, `${name}.png`), png);
  return decodePng(png);
}

// Reads the 8-bit RGB and RGBA PNG files Chromium writes.
export function decodePng(png) {
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString("ascii", offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0 || (body[9] !== 2 && body[9] !== 6)) throw new Error("unexpected PNG format");
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      idat.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? pixels[y * stride + i - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const upLeft = y > 0 && i >= channels ? pixels[(y - 1) * stride + i - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = left;
      else if (filter === 2) predictor = up;
      else if (filter === 3) predictor = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        predictor = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * stride + i] = (line[i] + predictor) & 0xff;
    }
  }
  const at = (x, y) => {
    const i = y * stride + x * channels;
    return [pixels[i], pixels[i + 1], pixels[i + 2]];
  };
  return { width, height, at };
}

export const near = (a, b, slack = 6) => a.every((value, i) => Math.abs(value - b[i]) <= slack);

// The share of the pixels in a rectangle (fractions of the picture) for which `test` holds.
export function share(shot, box, test) {
  const [left, top, right, bottom] = box;
  let hits = 0, all = 0;
  for (let y = Math.floor(top * shot.height); y < Math.floor(bottom * shot.height); y += 2) {
    for (let x = Math.floor(left * shot.width); x < Math.floor(right * shot.width); x += 2) {
      all += 1;
      if (test(shot.at(x, y))) hits += 1;
    }
  }
  return all ? hits / all : 0;
}

// The plain pictures: a flat colour for each, in the scene's own file layout (a 54-byte
// header, then bottom-up rows of blue, green, red).
export const plain = { backdrop: [40, 60, 200], overlay: [20, 220, 40], walker: [230, 30, 30] };

export function flatBmp(edge, [red, green, blue]) {
  const pixelBytes = edge * edge * 3;
  const bmp = Buffer.alloc(54 + pixelBytes);
  bmp.write("BM", 0, "ascii");
  bmp.writeUInt32LE(54 + pixelBytes, 2);
  bmp.writeUInt32LE(54, 10);
  bmp.writeUInt32LE(40, 14);
  bmp.writeInt32LE(edge, 18);
  bmp.writeInt32LE(edge, 22);
  bmp.writeUInt16LE(1, 26);
  bmp.writeUInt16LE(24, 28);
  bmp.writeUInt32LE(pixelBytes, 34);
  for (let i = 54; i < bmp.length; i += 3) {
    bmp[i] = blue;
    bmp[i + 1] = green;
    bmp[i + 2] = red;
  }
  return bmp;
}

// Mirvane.ini and the six plain pictures at the given edges and counts.
export function plainData({ backdrop = 256, overlay = 128, walker = 32, walkers = 4, strips = 72 } = {}) {
  const walkerBmp = flatBmp(walker, plain.walker);
  return {
    "Mirvane.ini": Buffer.from(`800\n600\n${backdrop}\n${overlay}\n${walker}\n${walkers}\n${strips}\n`),
    "background.bmp": flatBmp(backdrop, plain.backdrop),
    "background2.bmp": flatBmp(overlay, plain.overlay),
    "MUM1.bmp": walkerBmp, "MUM2.bmp": walkerBmp, "MUM3.bmp": walkerBmp, "MUM4.bmp": walkerBmp,
  };
}

// Runs a case with a server for `files` and a browser, closing both however it ends; the
// process exits 0 only when every check passed.
export async function runCase(name, body) {
  // A case that hangs still ends, before CTest's own time-out.
  const limit = setTimeout(() => {
    check(false, `${name} finished within 150 s`);
    process.exit(1);
  }, 150000);
  try {
    await body();
  } catch (error) {
    check(false, `${name} ran to its end (${error.stack || error})`);
  }
  clearTimeout(limit);
  log(failures ? `${name}: ${failures} check(s) failed` : `${name}: passed`);
  process.exit(failures ? 1 : 0);
}
