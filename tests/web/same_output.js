// Compares the native replay tool's output with the browser build's, line by
// line: the same bytes, but for one thing the two C libraries may differ in.
// The title turns its pictures by a fifth of a sine, and the desktop's sine
// is within an ulp of the true value but not always the nearest double
// (nor the same on every processor), so a "rot" drawing's angle may be one
// ulp apart; everything else must be identical.
//   node same_output.js NATIVE_OUT WEB_OUT
'use strict';
const fs = require('fs');

function ulpsApart(a, b) {
  const view = new DataView(new ArrayBuffer(8));
  const ordered = (v) => {
    view.setFloat64(0, v);
    const bits = view.getBigInt64(0);
    return bits < 0n ? -(bits & 0x7fffffffffffffffn) : bits;
  };
  const d = ordered(a) - ordered(b);
  return d < 0n ? -d : d;
}

// Whether two parsed frame objects differ only in rot angles, by one ulp.
function sameButAngles(a, b) {
  const rest = (frame) => JSON.stringify({...frame, draws: undefined});
  if (rest(a) !== rest(b) || !Array.isArray(a.draws) || !Array.isArray(b.draws)) return false;
  if (a.draws.length !== b.draws.length) return false;
  return a.draws.every((op, i) => {
    const other = b.draws[i];
    if (JSON.stringify(op) === JSON.stringify(other)) return true;
    if (op[0] !== 'rot' || other[0] !== 'rot' || op.length !== 6 || other.length !== 6) return false;
    if (JSON.stringify(op.slice(0, 5)) !== JSON.stringify(other.slice(0, 5))) return false;
    return typeof op[5] === 'number' && typeof other[5] === 'number' && ulpsApart(op[5], other[5]) <= 1n;
  });
}

function main() {
  const [nativePath, webPath] = process.argv.slice(2);
  const native = fs.readFileSync(nativePath);
  const web = fs.readFileSync(webPath);
  if (native.equals(web)) return 0;
  const nativeLines = native.toString('utf8').split('\n');
  const webLines = web.toString('utf8').split('\n');
  if (nativeLines.length !== webLines.length) {
    console.log(`${nativeLines.length} lines natively, ${webLines.length} under node`);
    return 1;
  }
  let angles = 0;
  for (let i = 0; i < nativeLines.length; ++i) {
    if (nativeLines[i] === webLines[i]) continue;
    let same = false;
    try {
      same = sameButAngles(JSON.parse(nativeLines[i]), JSON.parse(webLines[i]));
    } catch (e) {
      same = false;
    }
    if (!same) {
      console.log(`line ${i + 1} differs`);
      return 1;
    }
    ++angles;
  }
  console.log(`same but for ${angles} turned pictures' angles, an ulp apart`);
  return 0;
}

process.exitCode = main();
