// The browser build's cases, each run as `node web_cases.mjs NAME` in a server and a
// headless Chromium of its own: the page as a visitor gets it, read back from screenshots and
// from the WebGL frames it drew.
import {
  check, frames, lastFrameDraws, launch, log, near, offerCount, offers, openPage, plain,
  plainData, runCase, screenshot, serve, share, site, sleep, waitFor, waitFrames,
} from "./web_lib.mjs";

// What a screenshot of the plain pictures shows: the backdrop's share of the edges, and in
// the middle, where the overlay lies over the backdrop, the share of pixels on the line from
// the backdrop's colour to the overlay's, the overlay's opacity there, and the walkers' pixels.
function readScene(shot) {
  const isBackdrop = (p) => near(p, plain.backdrop);
  const edges = Math.min(share(shot, [0, 0, 1, 0.1], isBackdrop), share(shot, [0, 0, 0.1, 0.8], isBackdrop),
                         share(shot, [0.9, 0, 1, 0.8], isBackdrop));
  const direction = plain.overlay.map((value, i) => value - plain.backdrop[i]);
  const length2 = direction.reduce((sum, value) => sum + value * value, 0);
  const fades = [];
  const onLine = share(shot, [0.4, 0.4, 0.6, 0.6], (p) => {
    const offset = p.map((value, i) => value - plain.backdrop[i]);
    const f = offset.reduce((sum, value, i) => sum + value * direction[i], 0) / length2;
    const closest = plain.backdrop.map((value, i) => value + f * direction[i]);
    if (f < -0.02 || f > 1.02 || !near(p, closest, 8)) return false;
    fades.push(f);
    return true;
  });
  fades.sort((a, b) => a - b);
  const walkerPixels = [];
  for (let y = 0; y < shot.height; y += 2) {
    for (let x = 0; x < shot.width; x += 2) {
      const [red, green] = shot.at(x, y);
      if (red > 100 && green < 150) walkerPixels.push(y * shot.width + x);
    }
  }
  return { edges, onLine, fade: fades.length ? fades[fades.length >> 1] : NaN, walkerPixels };
}

const drawnWell = (scene) => scene.edges >= 0.85 && scene.onLine >= 0.6 && scene.walkerPixels.length >= 10;

// Waits for a screenshot that shows the plain scene, and `also` of it; the last one read
// either way.
async function waitForScene(page, name, also = () => true) {
  let scene = null;
  await waitFor(async () => {
    scene = readScene(await screenshot(page, name));
    return drawnWell(scene) && also(scene);
  }, 15000, 200);
  return scene;
}

const describe = (scene) =>
  `edges ${(scene.edges * 100).toFixed(0)}% backdrop, middle ${(scene.onLine * 100).toFixed(0)}% ` +
  `overlay over backdrop at ${scene.fade.toFixed(2)}, ${scene.walkerPixels.length} walker pixels`;

async function openScene(browser, data, query = "", initScripts = []) {
  const server = await serve(site(data));
  const { page, seen } = await openPage(browser, [[countFullscreenChanges], ...initScripts]);
  await page.goto(server.url + query);
  return { page, seen, server };
}

const isFullscreen = (page) =>
  page.evaluate(() => (document.fullscreenElement ?? document.webkitFullscreenElement)?.id === "stage");

// Before the page's scripts: counts the document's full-screen changes, under either name.
function countFullscreenChanges() {
  window.fullscreenChanges = 0;
  for (const name of ["fullscreenchange", "webkitfullscreenchange"]) {
    document.addEventListener(name, () => { window.fullscreenChanges += 1; }, true);
  }
}
const fullscreenChanges = (page) => page.evaluate(() => window.fullscreenChanges);

// What full screen does after an input, given the changes counted before it: entered once,
// kept with no change at all, left once (and the scene goes on in the page), or still not
// entered. The document's state turns at once, its change event at the next animation frame.
const changedSince = async (page, before) => (await fullscreenChanges(page)) - before;
async function enters(what, page, before) {
  const entered = await waitFor(async () => (await isFullscreen(page)) && (await changedSince(page, before)) >= 1, 5000);
  await waitFrames(page, 5);
  const changes = await changedSince(page, before);
  check(entered && (await isFullscreen(page)) && changes === 1, `full screen entered by ${what} (${changes} changes)`);
}
async function stays(what, page, before) {
  await waitFrames(page, 15);
  const changes = await changedSince(page, before);
  check((await isFullscreen(page)) && changes === 0, `full screen kept after ${what} (${changes} changes)`);
}
async function leaves(what, page, before) {
  const left = await waitFor(async () => !(await isFullscreen(page)) && (await changedSince(page, before)) >= 1, 5000);
  check(left, `full screen left after ${what}`);
  check(await waitFrames(page, 10), "the scene goes on in the page");
  const changes = await changedSince(page, before);
  check(!(await isFullscreen(page)) && changes === 1, `and full screen stays left (${changes} changes)`);
}
async function staysOut(what, page, before) {
  await waitFrames(page, 15);
  const changes = await changedSince(page, before);
  check(!(await isFullscreen(page)) && changes === 0, `full screen not entered after ${what} (${changes} changes)`);
}

// The inputs a step sends.
const click = (x, y) => (page) => page.mouse.click(x, y);
const move = (x, y) => (page) => page.mouse.move(x, y);
const key = (name) => (page) => page.keyboard.press(name);
const keyDown = (name) => (page) => page.keyboard.down(name);
const keyUp = (name) => (page) => page.keyboard.up(name);
// A key already down, sent down again: puppeteer marks those as the browser's repeats.
const repeats = (name) => async (page) => {
  for (let n = 0; n < 8; n++) {
    await page.keyboard.down(name);
    await sleep(30);
  }
};
const tap = (x, y) => (page) => page.touchscreen.tap(x, y);
const touchDown = (x, y) => (page) => page.touchscreen.touchStart(x, y);
const touchUp = () => (page) => page.touchscreen.touchEnd();

// Each step's input, then what full screen does.
async function runSteps(page, steps) {
  for (const [input, outcome, what] of steps) {
    const before = await fullscreenChanges(page);
    await input(page);
    await outcome(what, page, before);
  }
}

// Before the page's scripts: the page's clock, performance.now() and the time stamps of its
// animation frames, read `startMs` at the start, as on a page loaded that long ago; the last
// time stamp handed over is kept.
function offsetClock(startMs) {
  const now = performance.now.bind(performance);
  const offset = startMs - now();
  performance.now = () => now() + offset;
  const requestAnimationFrame = window.requestAnimationFrame;
  window.lastFrameTime = null;
  window.requestAnimationFrame = (callback) => requestAnimationFrame((time) => {
    window.lastFrameTime = time + offset;
    callback(time + offset);
  });
}

// Before the page's scripts: navigator.wakeLock as a browser that `gives` it ("grants" or
// "refuses" it) has it, or none at all ("nothing"), and the page's visibility as the case sets
// it with setPageHidden. Hiding the page lets every lock go, as browsers do. The calls are
// recorded in wakeLockCalls.
function standInWakeLock(gives) {
  const calls = (window.wakeLockCalls = []);
  const held = new Set();
  let hidden = false;
  window.wakeLocksHeld = () => held.size;
  const letGo = (lock, call) => {
    if (!held.delete(lock)) return;
    calls.push(call);
    lock.released = true;
    lock.dispatchEvent(new Event("release"));
  };
  window.setPageHidden = (value) => {
    hidden = value;
    if (hidden) for (const lock of [...held]) letGo(lock, "released by the browser");
    document.dispatchEvent(new Event("visibilitychange"));
  };
  Object.defineProperty(Document.prototype, "hidden", { get: () => hidden, configurable: true });
  Object.defineProperty(Document.prototype, "visibilityState", { get: () => (hidden ? "hidden" : "visible"), configurable: true });
  if (gives === "nothing") {
    delete Navigator.prototype.wakeLock;
    return;
  }
  const wakeLock = {
    request(type) {
      calls.push(`request ${type}`);
      if (gives === "refuses" || hidden) return Promise.reject(new DOMException("Wake lock refused", "NotAllowedError"));
      const lock = new EventTarget();
      lock.type = type;
      lock.released = false;
      lock.release = () => {
        letGo(lock, "release");
        return Promise.resolve();
      };
      held.add(lock);
      return Promise.resolve(lock);
    },
  };
  Object.defineProperty(Navigator.prototype, "wakeLock", { get: () => wakeLock, configurable: true });
}

// Before the page's scripts: full screen entered `ms` after the page asks for it, as by a
// browser slow to switch.
function slowFullscreen(ms) {
  const request = Element.prototype.requestFullscreen;
  Element.prototype.requestFullscreen = function (...options) {
    return new Promise((resolve, reject) => {
      setTimeout(() => request.apply(this, options).then(resolve, reject), ms);
    });
  };
}

// Before the page's scripts: only the prefixed full-screen names remain, and their calls are
// recorded. Chromium tells of a change asked for by a prefixed name as webkitfullscreenchange.
function prefixedFullscreenOnly() {
  const calls = (window.prefixedCalls = []);
  const request = Element.prototype.webkitRequestFullscreen;
  const exit = Document.prototype.webkitExitFullscreen;
  Element.prototype.webkitRequestFullscreen = function (...options) {
    calls.push("webkitRequestFullscreen");
    return request.apply(this, options);
  };
  Document.prototype.webkitExitFullscreen = function () {
    calls.push("webkitExitFullscreen");
    return exit.call(this);
  };
  delete Element.prototype.requestFullscreen;
  for (const name of ["exitFullscreen", "fullscreenElement", "fullscreenEnabled"]) delete Document.prototype[name];
}

const cases = {
  // The plain pictures drawn: the backdrop to every edge, the overlay blended over it in the
  // middle, the walkers; at edges that are powers of two and at edges that are not.
  async drawn() {
    const browser = await launch();
    for (const edges of [{ backdrop: 256, overlay: 128, walker: 32 }, { backdrop: 200, overlay: 120, walker: 30 }]) {
      const { page, server } = await openScene(browser, plainData(edges));
      // Once the overlay shows enough that a black one would be told from it.
      const scene = await waitForScene(page, `drawn-${edges.backdrop}`, (seen) => seen.fade >= 0.25);
      check(drawnWell(scene) && scene.fade >= 0.25,
            `pictures of ${edges.backdrop}, ${edges.overlay} and ${edges.walker} pixels: ${describe(scene)}`);
      await page.close();
      server.close();
    }
    await browser.close();
  },

  // Two moments apart: the overlay's opacity has changed and the walkers have moved.
  async animation() {
    const browser = await launch();
    const { page, server } = await openScene(browser, plainData());
    const first = await waitForScene(page, "animation-1");
    check(drawnWell(first), `the first picture: ${describe(first)}`);
    const before = new Set(first.walkerPixels);
    let later = first;
    let moved = 0;
    await waitFor(async () => {
      later = readScene(await screenshot(page, "animation-2"));
      moved = later.walkerPixels.filter((pixel) => !before.has(pixel)).length;
      return Math.abs(later.fade - first.fade) >= 0.05 && moved >= 10;
    }, 10000, 300);
    check(Math.abs(later.fade - first.fade) >= 0.05, `the overlay's opacity went from ${first.fade.toFixed(2)} to ${later.fade.toFixed(2)}`);
    check(moved >= 10, `${moved} walker pixels are where none were`);
    server.close();
    await browser.close();
  },

  // Three seconds with no animation frame, as while the tab is hidden: the overlay's fade
  // goes on from where it stopped (it rises 0.125 a second) instead of leaping ahead.
  async stall() {
    const browser = await launch();
    const { page, server } = await openScene(browser, plainData());
    const before = await waitForScene(page, "stall-1", (seen) => seen.fade >= 0.05);
    const beforeAt = Date.now();
    await page.evaluate(() => {
      const end = performance.now() + 3000;
      while (performance.now() < end);
    });
    const after = await waitForScene(page, "stall-2");
    const shownSeconds = (Date.now() - beforeAt) / 1000 - 3;
    const expected = before.fade + 0.125 * shownSeconds;
    check(drawnWell(after) && Math.abs(after.fade - expected) < 0.15,
          `the fade went from ${before.fade.toFixed(2)} to ${after.fade.toFixed(2)} in ${shownSeconds.toFixed(1)} s shown (${expected.toFixed(2)} expected)`);
    server.close();
    await browser.close();
  },

  // The drawing buffer follows the page's size at its pixel ratio, and the picture fills it.
  async resize() {
    const browser = await launch();
    const { page, server } = await openScene(browser, plainData());
    // The last row changes the pixel ratio alone.
    for (const [width, height, ratio] of [[640, 360, 1], [900, 500, 1], [400, 600, 2], [1000, 300, 1.5], [1000, 300, 2]]) {
      await page.setViewport({ width, height, deviceScaleFactor: ratio });
      const wanted = [Math.round(width * ratio), Math.round(height * ratio)];
      const size = await waitFor(async () => {
        const got = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
        return got[0] === wanted[0] && got[1] === wanted[1] ? got : null;
      }, 5000);
      check(size !== null, `a ${width}x${height} page at ratio ${ratio} has a ${wanted.join("x")} drawing buffer`);
      await waitFrames(page, 3);
      const scene = await waitForScene(page, `resize-${width}x${height}`);
      check(drawnWell(scene), `the picture fills it: ${describe(scene)}`);
    }
    server.close();
    await browser.close();
  },

  // Each query parameter, alone and together, against the settings file's 4 walkers and 72
  // strips: the walkers and strips drawn, the frame rate held to delay, the figures shown.
  async options() {
    const browser = await launch();
    const table = [
      { query: "", walkers: 4, strips: 72 },
      { query: "?walkers=0", walkers: 0, strips: 72 },
      { query: "?walkers=9", walkers: 9, strips: 72 },
      { query: "?walkers=-3", walkers: 0, strips: 72 },
      { query: "?strips=1", walkers: 4, strips: 1 },
      { query: "?strips=5", walkers: 4, strips: 5 },
      { query: "?strips=0", walkers: 4, strips: 1 },
      { query: "?fps=1", walkers: 4, strips: 72, fps: true },
      { query: "?fps", walkers: 4, strips: 72, fps: true },
      { query: "?fps=0", walkers: 4, strips: 72 },
      { query: "?delay=200000", walkers: 4, strips: 72, delayMs: 200 },
      { query: "?walkers=2&strips=3&fps=1&delay=100000", walkers: 2, strips: 3, fps: true, delayMs: 100 },
    ];
    for (const row of table) await checkOptions(browser, row);
    await browser.close();
  },

  // A bad value, or a name the page does not know, leaves the default and is named in one
  // console line; the other parameters still count.
  async bad_options() {
    const browser = await launch();
    const bad = ["walkers=abc", "walkers=", "walkers=2.5", "walkers=99999999999", "strips=x5", "strips=1,5",
                 "delay=-1", "delay=1e5", "fps=2", "fps=yes", "speed=3"];
    for (const pair of bad) {
      await checkOptions(browser, { query: `?${pair}`, walkers: 4, strips: 72, warns: [pair] });
    }
    await checkOptions(browser, { query: "?walkers=abc&strips=5", walkers: 4, strips: 5, warns: ["walkers=abc"] });
    await browser.close();
  },

  // A click, a tap or F enters full screen; a key, a touch or a move of 6 pixels on either
  // axis leaves it, a move of 5, Alt alone, a click or a held key's repeats do not; the scene
  // goes on in the page.
  async fullscreen() {
    const browser = await launch();
    const { page, seen, server } = await openScene(browser, plainData());
    check(await waitFrames(page, 10), "the scene runs");
    await runSteps(page, [
      [click(200, 150), enters, "a click"],
      [move(205, 155), stays, "a move of 5 pixels on each axis"],
      [move(195, 145), stays, "a move of -5 pixels on each axis"],
      [move(206, 150), leaves, "a move of 6 pixels to the right"],
      [click(300, 200), enters, "a click"],
      [move(300, 194), leaves, "a move of 6 pixels up"],
      [key("f"), enters, "the f key"],
      [key("Alt"), stays, "Alt alone"],
      [click(300, 194), stays, "a click"],
      [key("a"), leaves, "the a key"],
      [key("F"), enters, "the F key"],
      [key("Enter"), leaves, "Enter"],
      // A held key: the browser's repeats carry event.repeat.
      [keyDown("f"), enters, "f pressed"],
      [repeats("f"), stays, "f held, repeating"],
      [keyUp("f"), stays, "f let go"],
      [keyDown("f"), leaves, "f pressed in full screen"],
      [repeats("f"), staysOut, "f held outside full screen, repeating"],
      [keyUp("f"), staysOut, "f let go"],
      // Touches, as the DevTools protocol sends them; far from the mouse pointer, so the mouse
      // events a browser makes of a tap would leave full screen if they counted.
      [tap(500, 300), enters, "a tap"],
      [tap(500, 300), leaves, "a tap in full screen"],
      [tap(100, 80), enters, "a tap elsewhere"],
      [touchDown(100, 80), leaves, "a finger put down in full screen"],
      [touchUp(), staysOut, "that finger lifted"],
    ]);
    const noisy = seen.console.filter((line) => line.type === "error" || line.type === "warn").map((line) => line.text);
    check(seen.errors.length === 0 && noisy.length === 0, `no page error or console warning (${[...seen.errors, ...noisy].join(" | ")})`);
    server.close();

    // The F key before the pointer ever moved over the page: the first move sets the origin.
    const fresh = await openScene(browser, plainData());
    check(await waitFrames(fresh.page, 10), "a second page runs");
    await runSteps(fresh.page, [
      [key("f"), enters, "f with the pointer unseen"],
      [move(50, 50), stays, "the pointer's first move"],
      [move(56, 50), leaves, "a move of 6 pixels from there"],
    ]);
    fresh.server.close();
    await browser.close();
  },

  // A browser with only the prefixed names, webkitRequestFullscreen, webkitExitFullscreen and
  // webkitFullscreenElement, as older Safari has: the same rules, through those names.
  async fullscreen_prefixed() {
    const browser = await launch();
    const { page, seen, server } = await openScene(browser, plainData(), "", [[prefixedFullscreenOnly]]);
    const standard = await page.evaluate(() => ["requestFullscreen" in Element.prototype, "fullscreenElement" in document, "exitFullscreen" in document]);
    check(standard.every((present) => !present), `the standard names are gone (${standard})`);
    check(await waitFrames(page, 10), "the scene runs");
    await runSteps(page, [
      [click(200, 150), enters, "a click"],
      [move(205, 155), stays, "a move of 5 pixels on each axis"],
      [move(206, 150), leaves, "a move of 6 pixels to the right"],
      [key("f"), enters, "the f key"],
      [key("a"), leaves, "the a key"],
      [tap(400, 250), enters, "a tap"],
      [tap(400, 250), leaves, "a tap in full screen"],
    ]);
    const calls = await page.evaluate(() => window.prefixedCalls);
    check(calls.filter((call) => call === "webkitRequestFullscreen").length === 3 &&
          calls.filter((call) => call === "webkitExitFullscreen").length === 3,
          `through the prefixed names: ${calls.join(", ")}`);
    check(seen.errors.length === 0, `no page error (${seen.errors.join(" | ")})`);
    server.close();
    await browser.close();
  },

  // With one frame every 3 s, a move of 10 pixels leaves full screen as it happens, well before
  // the next frame; and so does one made while the browser goes into full screen.
  async pointer_between_frames() {
    const browser = await launch();
    const { page, server } = await openScene(browser, plainData(), "?delay=3000000");
    check(await waitFrames(page, 1), "the first frame is drawn");
    await page.mouse.click(200, 150);
    check(await waitFor(() => isFullscreen(page), 5000), "full screen entered by a click");
    // Just after a frame, so the next is about 3 s away.
    check(await waitFrames(page, 1, 10000), "a frame drawn in full screen");
    const drawn = await frames(page);
    await page.evaluate(() => {
      window.moveSeen = null;
      window.leftAt = null;
      document.addEventListener("mousemove", (event) => { window.moveSeen ??= event.timeStamp; }, true);
      document.addEventListener("fullscreenchange", (event) => {
        if (!document.fullscreenElement) window.leftAt = event.timeStamp;
      });
    });
    await page.mouse.move(210, 150);
    const times = await waitFor(() => page.evaluate(() => window.leftAt !== null && [window.moveSeen, window.leftAt]), 5000, 20);
    check(times !== false && times[0] !== null, "the page saw the move");
    if (times) {
      const afterMs = times[1] - times[0];
      const between = (await frames(page)) - drawn;
      check(afterMs < 500 && between === 0, `full screen left ${afterMs.toFixed(0)} ms after the move, ${between} frames between`);
    } else {
      check(false, "full screen left after the move");
    }
    server.close();

    // A browser slow to go into full screen: a move made on the way in, with no move after,
    // still leaves once full screen is entered.
    const slow = await openScene(browser, plainData(), "?delay=3000000", [[slowFullscreen, 500]]);
    check(await waitFrames(slow.page, 1), "a page with a slow full screen drawn");
    await slow.page.mouse.click(200, 150);
    await slow.page.mouse.move(210, 150);
    const inTime = await slow.page.evaluate(() => !document.fullscreenElement && window.fullscreenChanges === 0);
    check(inTime, "the move came before full screen was entered");
    const changes = await waitFor(async () => {
      const count = await fullscreenChanges(slow.page);
      return count >= 2 && !(await isFullscreen(slow.page)) && count;
    }, 5000, 50);
    check(changes === 2, `full screen entered, then left for that move (${changes} changes)`);
    slow.server.close();
    await browser.close();
  },

  // A page left on for months: its clock passing 2^31 ms (where a signed count turns
  // negative), 2^32 ms (49.7 days, where the tick count wraps) and three times that. Each page
  // starts 6 s before its mark and must animate across it at its usual pace (the overlay's
  // fade rises 0.125 a second), then go on, with no page error.
  async long_run() {
    const browser = await launch();
    for (const [mark, name] of [[2 ** 31, "2^31 ms"], [2 ** 32, "2^32 ms"], [3 * 2 ** 32, "3 x 2^32 ms"]]) {
      const shots = `long-run-${Math.round(mark / 2 ** 31)}`;
      const { page, seen, server } = await openScene(browser, plainData(), "", [[offsetClock, mark - 6000]]);
      const before = await waitForScene(page, `${shots}-1`, (scene) => scene.fade >= 0.05);
      const beforeAt = await page.evaluate(() => performance.now());
      check(drawnWell(before) && beforeAt < mark - 300, `${name}: drawn ${((mark - beforeAt) / 1000).toFixed(1)} s before the mark: ${describe(before)}`);
      // Both clocks the page reads are past the mark.
      const past = await waitFor(() => page.evaluate((mark) =>
        performance.now() > mark + 1000 && window.lastFrameTime > mark + 1000, mark), 20000);
      check(past, `${name}: performance.now() and the animation frames' time stamps passed the mark`);
      const after = await waitForScene(page, `${shots}-2`);
      const afterAt = await page.evaluate(() => performance.now());
      // The fade turns back at full opacity.
      const rising = before.fade + 0.125 * (afterAt - beforeAt) / 1000;
      const expected = rising > 1 ? 2 - rising : rising;
      check(Math.abs(after.fade - expected) < 0.15,
            `${name}: the fade went from ${before.fade.toFixed(2)} to ${after.fade.toFixed(2)} across the mark (${expected.toFixed(2)} expected)`);
      const seenPixels = new Set(after.walkerPixels);
      let later = after;
      let moved = 0;
      await waitFor(async () => {
        later = readScene(await screenshot(page, `${shots}-3`));
        moved = later.walkerPixels.filter((pixel) => !seenPixels.has(pixel)).length;
        return Math.abs(later.fade - after.fade) >= 0.05 && moved >= 10;
      }, 10000, 300);
      check(Math.abs(later.fade - after.fade) >= 0.05 && moved >= 10,
            `${name}: still animating after it: the fade went on to ${later.fade.toFixed(2)}, ${moved} walker pixels where none were`);
      check(seen.errors.length === 0, `${name}: no page error (${seen.errors.join(" | ")})`);
      await page.close();
      server.close();
    }
    await browser.close();
  },

  // The screen wake lock, with a stand-in for the browser's that records what the page asks:
  // taken on entering full screen, taken again when the page shows after being hidden (which
  // lets it go), let go on leaving; nothing asked outside full screen. A browser that refuses
  // it, or has none, runs the saver all the same.
  async wake_lock() {
    const browser = await launch();
    const hide = (hidden) => (page) => page.evaluate((hidden) => window.setPageHidden(hidden), hidden);
    // Each step's input; then whether the page is in full screen, the calls the stand-in has
    // recorded since the step before, and the locks held.
    const table = [
      { wakeLock: "grants", steps: [
        [hide(true), false, [], 0, "the page hidden outside full screen"],
        [hide(false), false, [], 0, "the page shown again"],
        [click(200, 150), true, ["request screen"], 1, "a click into full screen"],
        [hide(true), true, ["released by the browser"], 0, "the page hidden in full screen"],
        [hide(false), true, ["request screen"], 1, "the page shown again"],
        [key("a"), false, ["release"], 0, "a key out of full screen"],
        [key("f"), true, ["request screen"], 1, "the F key into full screen"],
        [move(300, 300), false, ["release"], 0, "a move out of full screen"],
      ] },
      { wakeLock: "refuses", steps: [
        [click(200, 150), true, ["request screen"], 0, "a click into full screen"],
        [key("a"), false, [], 0, "a key out of full screen"],
        [click(200, 150), true, ["request screen"], 0, "a click into full screen again"],
        [key("a"), false, [], 0, "a key out of full screen"],
      ] },
      { wakeLock: "nothing", steps: [
        [click(200, 150), true, [], 0, "a click into full screen"],
        [key("a"), false, [], 0, "a key out of full screen"],
      ] },
    ];
    for (const { wakeLock: gives, steps } of table) {
      const { page, seen, server } = await openScene(browser, plainData(), "", [[standInWakeLock, gives]]);
      check(await waitFrames(page, 10), `a browser that ${gives === "nothing" ? "has no wake lock" : gives + " it"}: the scene runs`);
      check(await page.evaluate((gives) => ("wakeLock" in navigator) === (gives !== "nothing"), gives),
            `navigator.wakeLock is ${gives === "nothing" ? "absent" : "the stand-in"}`);
      const calls = [];
      for (const [input, fullscreen, added, held, what] of steps) {
        calls.push(...added);
        const wanted = JSON.stringify({ fullscreen, calls, held });
        const read = async () => JSON.stringify({ fullscreen: await isFullscreen(page), ...await page.evaluate(() =>
          ({ calls: window.wakeLockCalls, held: window.wakeLocksHeld() })) });
        await input(page);
        await waitFor(async () => (await read()) === wanted, 5000);
        // Then a few frames more, so that a late call shows too.
        await waitFrames(page, 5);
        const got = await read();
        check(got === wanted, `${what}: ${got}`);
      }
      check(await waitFrames(page, 10), "the scene goes on");
      check(seen.errors.length === 0, `no page error (${seen.errors.join(" | ")})`);
      await page.close();
      server.close();
    }
    await browser.close();
  },

  // Ten seconds of the page as built: every animation frame the browser offered drawn, no
  // error, warning or failed request.
  async clean_run() {
    const browser = await launch();
    const server = await serve(site());
    const { page, seen } = await openPage(browser);
    await page.goto(server.url);
    check(await waitFrames(page, 1), "the first frame is drawn");
    const from = await offerCount(page);
    await sleep(10000);
    const offered = await offers(page, from);
    const drawn = offered.filter((offer) => offer.drew).length;
    check(offered.length >= 10 && drawn === offered.length, `${drawn} of the ${offered.length} animation frames offered in 10 s drawn`);
    const noisy = seen.console.filter((line) => line.type === "error" || line.type === "warn");
    check(noisy.length === 0, `no console error or warning (${noisy.map((line) => line.text).join(" | ")})`);
    check(seen.errors.length === 0, `no page error (${seen.errors.join(" | ")})`);
    check(seen.failedRequests.length === 0, `no failed request (${seen.failedRequests.join(" | ")})`);
    check(await page.evaluate(() => document.getElementById("problem").hidden), "no problem shown");
    server.close();
    await browser.close();
  },

  // With WebGL turned off the page says so, in words, and loads no program.
  async no_webgl() {
    const browser = await launch(["--disable-webgl"]);
    const server = await serve(site());
    const { page } = await openPage(browser);
    await page.goto(server.url);
    const text = await waitFor(() => page.evaluate(() => {
      const problem = document.getElementById("problem");
      return problem.hidden ? null : problem.textContent;
    }), 10000);
    check(text !== null && text.includes("WebGL"), `the page says: ${text}`);
    const shown = await page.evaluate(() => ({
      stage: !document.getElementById("stage").hidden,
      box: document.getElementById("problem").getBoundingClientRect().width,
    }));
    check(!shown.stage && shown.box > 0, "the message shows instead of the canvas");
    check(!server.requests.includes("mirvane.wasm"), `nothing more was fetched (${server.requests.join(", ")})`);
    await screenshot(page, "no-webgl");
    server.close();
    await browser.close();
  },

  // A missing picture is named on the page; a missing Mirvane.ini leaves the defaults; a
  // picture size the scene cannot use says the scene could not start.
  async missing_data() {
    const browser = await launch();
    const table = [
      { what: "MUM3.bmp missing", data: { ...plainData(), "MUM3.bmp": null }, says: "MUM3.bmp" },
      { what: "a backdrop edge of 0", data: { ...plainData(), "Mirvane.ini": Buffer.from("800\n600\n0\n128\n32\n4\n72\n") }, says: "could not start" },
    ];
    for (const row of table) {
      const { page, server } = await openScene(browser, row.data);
      const text = await waitFor(() => page.evaluate(() => {
        const problem = document.getElementById("problem");
        return problem.hidden ? null : problem.textContent;
      }), 10000);
      check(text !== null && text.includes(row.says), `${row.what}: the page says: ${text}`);
      await page.close();
      server.close();
    }
    const { page, seen, server } = await openScene(browser, { ...plainData(), "Mirvane.ini": null });
    await waitFrames(page, 3);
    const draws = await lastFrameDraws(page);
    check(draws.length === 22 && draws[0] === 72 * 6, `no Mirvane.ini: the defaults, 20 walkers and 72 strips (draws ${draws})`);
    const warned = seen.console.filter((line) => line.type === "warn" && line.text.includes("Mirvane.ini"));
    check(warned.length === 1, "one console warning names Mirvane.ini");
    server.close();
    await browser.close();
  },
};

// One row of the options table: the walkers and strips in the last frame's draws, the figures
// shown or not, the frame rate, and the console's warnings.
async function checkOptions(browser, row) {
  const { page, seen, server } = await openScene(browser, plainData(), row.query);
  const label = row.query || "no query";
  check(await waitFrames(page, 3), `${label}: frames drawn`);
  const draws = await lastFrameDraws(page);
  const sheets = [draws[0], draws[draws.length - 1]];
  check(draws.length - 2 === row.walkers, `${label}: ${draws.length - 2} walkers drawn, ${row.walkers} wanted`);
  check(sheets.every((count) => count === row.strips * 6), `${label}: sheets of ${sheets.map((n) => n / 6)} strips, ${row.strips} wanted`);

  const fpsText = await waitFor(() => page.evaluate(() => {
    const box = document.getElementById("fps");
    return box.hidden ? null : box.textContent;
  }), row.fps ? 5000 : 0);
  if (row.fps) {
    const figures = await waitFor(() => page.evaluate(() => document.getElementById("fps").textContent)
      .then((text) => /^fps: \d+\.\d {2}busy: \d+%$/.test(text) && text), 5000);
    check(figures, `${label}: the figures shown (${figures || fpsText})`);
    const shot = await screenshot(page, "fps");
    const corner = share(shot, [0.02, 0.93, 0.06, 0.96], (p) => !near(p, plain.backdrop, 30));
    check(corner > 0.95, `${label}: the figures' box over the lower-left corner of the picture`);
  } else {
    check(fpsText === null, `${label}: no figures shown`);
  }

  // The frames drawn against the animation frames the browser offered, whatever rate a busy
  // machine gives: with no delay every one is drawn; with delay none is drawn sooner than delay
  // after the last drawn (a millisecond early counts as due), and none is passed over later.
  // Looked at where the query names delay, or names nothing.
  if (row.query && !row.query.includes("delay")) return finishOptions(page, seen, server, label, row);
  const from = await offerCount(page);
  const wanted = row.delayMs ? 8 : 60;
  const offered = await waitFor(async () => {
    const got = await offers(page, from);
    return got.filter((offer) => offer.drew).length >= wanted && got;
  }, 30000);
  check(offered, `${label}: ${wanted} frames drawn`);
  const wrong = [];
  let lastDrawn = null;
  for (const offer of offered || []) {
    if (lastDrawn === null) {
      if (offer.drew) lastDrawn = offer.time;
      continue;
    }
    const sinceMs = offer.time - lastDrawn;
    const early = offer.drew && sinceMs < (row.delayMs || 0) - 2;
    const passed = !offer.drew && sinceMs >= (row.delayMs || 0);
    if (early || passed) wrong.push(`${offer.drew ? "drawn" : "not drawn"} ${sinceMs.toFixed(1)} ms after the last`);
    if (offer.drew) lastDrawn = offer.time;
  }
  const spanMs = offered ? offered[offered.length - 1].time - offered[0].time : 0;
  check(offered && wrong.length === 0,
        `${label}: ${offered?.filter((offer) => offer.drew).length} of ${offered?.length} animation frames drawn in ${spanMs.toFixed(0)} ms ${wrong.slice(0, 5).join(", ")}`);
  await finishOptions(page, seen, server, label, row);
}

// The console's warnings for the row, then the page closed.
async function finishOptions(page, seen, server, label, row) {
  const warnings = seen.console.filter((line) => line.type === "warn" || line.type === "error").map((line) => line.text);
  const wanted = row.warns || [];
  check(warnings.length === wanted.length && wanted.every((pair, i) => warnings[i].includes(pair)),
        `${label}: console warnings ${JSON.stringify(warnings)}`);
  await page.close();
  server.close();
}

const name = process.argv[2];
if (!Object.hasOwn(cases, name)) {
  console.error(`usage: node web_cases.mjs ${Object.keys(cases).join("|")}`);
  process.exit(2);
}
log(`case ${name}`);
await runCase(name, cases[name]);
