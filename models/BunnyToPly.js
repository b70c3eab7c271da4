// Writes the Stanford bunny of the npm package "bunny" as a PLY mesh with area-weighted vertex
// normals, so that the scan format samples a smoothly shaded surface from it.
// usage: node BunnyToPly.js <bunny/index.js> <output.ply>
'use strict';
const fs = require('fs');
const bunny = require(process.argv[2]);
const positions = bunny.positions;
const cells = bunny.cells;
const normals = positions.map(() => [0, 0, 0]);
for (const [a, b, c] of cells) {
  const p = positions[a], q = positions[b], r = positions[c];
  const u = [q[0] - p[0], q[1] - p[1], q[2] - p[2]];
  const v = [r[0] - p[0], r[1] - p[1], r[2] - p[2]];
  const n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
  for (const i of [a, b, c]) {
    for (let k = 0; k < 3; ++k) normals[i][k] += n[k];
  }
}
const lines = ['ply', 'format ascii 1.0', 'comment the Stanford bunny, from the npm package bunny',
  `element vertex ${positions.length}`, 'property float x', 'property float y', 'property float z',
  'property float nx', 'property float ny', 'property float nz', `element face ${cells.length}`,
  'property list uchar int vertex_indices', 'end_header'];
positions.forEach((p, i) => {
  const n = normals[i];
  const length = Math.hypot(n[0], n[1], n[2]) || 1;
  lines.push(`${p[0]} ${p[1]} ${p[2]} ${n[0] / length} ${n[1] / length} ${n[2] / length}`);
});
for (const c of cells) lines.push(`3 ${c[0]} ${c[1]} ${c[2]}`);
fs.writeFileSync(process.argv[3], lines.join('\n') + '\n');
