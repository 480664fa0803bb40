// The stills `scripts/run web` leaves where there is no display: the built page at 1280x720
// in headless Chromium, a screenshot every 0.4 s for 20 s.
//   node preview.mjs FOLDER
import fs from "node:fs";
import path from "node:path";

import { frames, launch, openPage, serve, site, sleep } from "./web_lib.mjs";

const folder = process.argv[2];
fs.mkdirSync(folder, { recursive: true });
const browser = await launch([], { width: 1280, height: 720 });
const server = await serve(site());
const { page, seen } = await openPage(browser);
await page.goto(server.url);
// The hint at the foot of the page fades after four seconds; the stills begin once it has.
await sleep(5500);
for (let n = 0; n < 50; n++) {
  await page.screenshot({ path: path.join(folder, `${String(n).padStart(3, "0")}.png`) });
  await sleep(400);
}
const drawn = await frames(page);
server.close();
await browser.close();
console.log(`${drawn} frames drawn, ${seen.errors.length} page errors`);
process.exit(seen.errors.length || drawn === 0 ? 1 : 0);
