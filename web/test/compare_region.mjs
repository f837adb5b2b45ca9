// Compares a 640 x 480 region of a screenshot with a PNG, pixel for pixel; writes the region out
// when they differ. Usage: node compare_region.mjs SHOT.png X Y EXPECTED.png DIFFERING.png
import { readPng, writePng } from "./png.mjs";

const [shotPath, x0, y0, expectedPath, differingPath] = process.argv.slice(2);
const shot = readPng(shotPath);
const expected = readPng(expectedPath);
const region = new Uint8Array(640 * 480 * 4);
let differing = 0;
for (let y = 0; y < 480; ++y) {
  for (let x = 0; x < 640; ++x) {
    const from = ((Number(y0) + y) * shot.width + Number(x0) + x) * 4;
    const at = (y * 640 + x) * 4;
    region.set(shot.rgba.subarray(from, from + 4), at);
    for (let c = 0; c < 3; ++c) {
      if (region[at + c] !== expected.rgba[at + c]) {
        ++differing;
        break;
      }
    }
  }
}
if (differing > 0) {
  writePng(differingPath, 640, 480, region);
  console.error(`${differing} pixels differ from ${expectedPath}; the screen is in ${differingPath}`);
  process.exit(1);
}
