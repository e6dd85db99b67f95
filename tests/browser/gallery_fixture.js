'use strict';
// What both browser tests share: the test photographs and their expected date captions,
// a gallery made by galerie-cli from them, a loopback HTTP server that logs each request,
// and Debian's chromium started headless.

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { withDateTime } = require('./jpeg_segments');

const chromiumPath = process.env.GALERIE_CHROMIUM || '/usr/bin/chromium';

// Test photographs: $GALERIE_TESTDATA, else the folder given on the command line, else
// /work/shared/testdata.
function testDataDir() {
  const candidates = [process.env.GALERIE_TESTDATA, process.argv[3], '/work/shared/testdata'];
  const found = candidates.find((dir) => dir && fs.existsSync(path.join(dir, 'files.tsv')));
  if (!found) throw new Error(`no test photographs in any of: ${candidates.filter(Boolean).join(', ')}`);
  return found;
}

// Photographs of the gallery, in page order: EXIF dates little- and big-endian, one turned
// by its Orientation without a date, a greyscale one; the hostile photograph comes last.
const photos = [
  'camera-le/olympus_c960.jpg',
  'camera-be/canon_powershot_s330.jpg',
  'orientation/landscape_6.jpg',
  'decode/greyscale_tower.jpg',
];
const hostileBase = 'camera-le/fujifilm_finepix6800zoom.jpg';
// A well-formed date up to character 10, then markup that would run script if the page
// took it as HTML: a script element, and an image whose error handler fires at once.
const hostileDateTime =
  '2010:05:28 <script>window.__pwned=1</script><img src=x onerror="window.__pwned=2">\'&';

// The caption text for an EXIF DateTime: day.month.year, a blank, then D from its 11th
// character on (at most 255); none when D has 10 characters or fewer.
function captionText(dateTime) {
  if (dateTime.length <= 10) return null;
  const d = dateTime;
  return `${d.slice(8, 10)}.${d.slice(5, 7)}.${d.slice(0, 4)} ${d.slice(10, 10 + 255)}`;
}

// IFD0 DateTime of each test photograph as the reference table lists it ('-' for none).
function referenceDateTimes(dir) {
  const [head, ...rows] = fs.readFileSync(path.join(dir, 'files.tsv'), 'utf8').trim().split('\n');
  const columns = head.split('\t');
  const file = columns.indexOf('file');
  const dateTime = columns.indexOf('datetime');
  const map = new Map();
  for (const row of rows) {
    const cells = row.split('\t');
    map.set(cells[file], cells[dateTime] === '-' ? '' : cells[dateTime]);
  }
  return map;
}

// The environment for galerie-cli with a cache folder of the test's own below `work`, so a
// run never reads or writes the user's cache.
function ownCache(work) {
  return { ...process.env, XDG_CACHE_HOME: path.join(work, 'cache') };
}

// A gallery of the photographs and the hostile one, dates on, in a new temporary folder.
// Returns the folders and the expected caption of each photograph (null for none).
function makeGallery(galerieCli, extraArgs = []) {
  if (!galerieCli || !fs.existsSync(galerieCli)) throw new Error(`galerie-cli not found: ${galerieCli}`);
  const dataDir = testDataDir();
  const references = referenceDateTimes(dataDir);
  const work = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'galerie-browser-')));
  const hostilePath = path.join(work, 'hostile_date.jpg');
  fs.writeFileSync(hostilePath, withDateTime(fs.readFileSync(path.join(dataDir, hostileBase)), hostileDateTime));

  const expectedCaptions = photos.map((p) => {
    if (!references.has(p)) throw new Error(`${p} missing from files.tsv`);
    return captionText(references.get(p));
  });
  expectedCaptions.push(captionText(hostileDateTime));

  const galleryDir = path.join(work, 'gallery');
  const sources = photos.map((p) => path.join(dataDir, p)).concat(hostilePath);
  // Its home and cache are the work folder's: the user's cache is neither read nor written.
  const home = path.join(work, 'home');
  fs.mkdirSync(home);
  const env = { ...process.env, HOME: home, XDG_CACHE_HOME: path.join(work, 'cache') };
  execFileSync(galerieCli, ['-q', '-o', galleryDir, '--dates', ...extraArgs, ...sources], { stdio: 'inherit', env });
  return { work, galleryDir, expectedCaptions };
}

function contentType(file) {
  if (/\.html?$/i.test(file)) return 'text/html';
  if (/\.jpe?g$/i.test(file)) return 'image/jpeg';
  return 'application/octet-stream';
}

// Serves the files below root, read-only, on a free loopback port. Every request's path
// is added to server.requested. A page asked for with ?cut=N arrives as a slow network
// brings it: up to the end of its Nth cell, then the rest half a second later.
function serveFolder(root) {
  const requested = [];
  const server = http.createServer((req, res) => {
    let urlPath;
    try {
      urlPath = decodeURIComponent(new URL(req.url, 'http://host').pathname);
    } catch (e) {  // a "%" that starts no escape: no file has such an address
      requested.push(req.url);
      res.writeHead(400).end();
      return;
    }
    requested.push(urlPath);
    const file = path.resolve(root, `.${urlPath === '/' ? '/index.htm' : urlPath}`);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': contentType(file), 'Cache-Control': 'no-store' });
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    const body = fs.readFileSync(file);
    const cells = Number(new URL(req.url, 'http://host').searchParams.get('cut'));
    if (!cells || contentType(file) !== 'text/html') {
      res.end(body);
      return;
    }
    let end = 0;
    for (let i = 0; i < cells && end >= 0; i += 1) end = body.indexOf('</TD>', end + 1);
    if (end < 0) throw new Error(`the page has fewer than ${cells} cells`);
    end += '</TD>'.length;
    res.write(body.subarray(0, end));
    setTimeout(() => res.end(body.subarray(end)), 500);
  });
  server.requested = requested;
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Debian's chromium, never a downloaded one, with nothing that reaches the network.
// classicScrollbars: scrollbars that take room, as on a desktop, instead of none.
function launchChromium({ classicScrollbars = false } = {}) {
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    ignoreDefaultArgs: classicScrollbars ? ['--hide-scrollbars'] : [],
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    timeout: 60000,
  });
}

module.exports = { photos, testDataDir, ownCache, makeGallery, serveFolder, launchChromium };
