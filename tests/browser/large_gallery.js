'use strict';
// A gallery of many photographs as a visitor's holiday gives one: each with a date and
// time of its own, landscapes of 4:3 and 3:2 and upright ones mixed, made by galerie-cli
// --theme modern with dates on in a new temporary folder.

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { withDateTime } = require('./jpeg_segments');
const { testDataDir } = require('./gallery_fixture');

// 4:3, 3:2, upright (its Exif, and so its Orientation, is replaced) and 4:3 again.
const bases = ['camera-le/fujifilm_finepix6800zoom.jpg', 'camera-be/canon_eos_rebel_t3i.jpg',
  'camera-le/sony_cybershot_3.jpg', 'camera-be/canon_powershot_s330.jpg'];

// EXIF DateTime text of a moment.
function exifDateTime(ms) {
  const d = new Date(ms);
  const two = (v) => String(v).padStart(2, '0');
  return `${d.getUTCFullYear()}:${two(d.getUTCMonth() + 1)}:${two(d.getUTCDate())} ` +
    `${two(d.getUTCHours())}:${two(d.getUTCMinutes())}:${two(d.getUTCSeconds())}`;
}

// Returns { work, galleryDir, dateTimes } for `count` photographs, a few hours apart;
// `extraArgs` go to galerie-cli too. `images` (JPEG bytes, taken in turn) replace the
// photographs above.
function makeLargeGallery(galerieCli, count, extraArgs = [], images = null) {
  const dataDir = testDataDir();
  images = images || bases.map((p) => fs.readFileSync(path.join(dataDir, p)));
  const work = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'galerie-large-')));
  const sources = path.join(work, 'sources');
  fs.mkdirSync(sources);
  const dateTimes = [];
  const list = [];
  let moment = Date.UTC(2023, 6, 1, 8, 0, 0);
  for (let i = 0; i < count; i += 1) {
    moment += ((17 + ((i * 7919) % 240)) * 60 + ((i * 31) % 60)) * 1000;
    dateTimes.push(exifDateTime(moment));
    const file = path.join(sources, `${String(i + 1).padStart(3, '0')}.jpg`);
    fs.writeFileSync(file, withDateTime(images[i % images.length], dateTimes[i]));
    list.push(file);
  }
  fs.writeFileSync(path.join(work, 'list.txt'), `${list.join('\n')}\n`);
  const galleryDir = path.join(work, 'gallery');
  const home = path.join(work, 'home');
  fs.mkdirSync(home);
  execFileSync(galerieCli, ['-q', '--dates', '--theme', 'modern', '--jobs', '2', ...extraArgs, '-o', galleryDir,
    '--list', path.join(work, 'list.txt')],
  { stdio: 'inherit', env: { ...process.env, HOME: home, XDG_CACHE_HOME: path.join(work, 'cache') } });
  return { work, galleryDir, dateTimes };
}

module.exports = { makeLargeGallery };
