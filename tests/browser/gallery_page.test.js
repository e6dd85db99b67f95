'use strict';
// A gallery made by galerie-cli (default header and footer, dates on), opened in headless
// Chromium over a loopback HTTP server, as a visitor would see it: the previews load, a
// click opens the pop-up window "image" with the display image, and a date caption whose
// EXIF text holds markup shows as text and runs nothing.
//
//   node gallery_page.test.js GALERIE_CLI [TESTDATA_DIR]
//
// playwright-core comes from the build folder (NODE_PATH); the browser is Debian's
// chromium, never a downloaded one. Test photographs: $GALERIE_TESTDATA, else the folder
// given on the command line, else /work/shared/testdata.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { withDateTime, frameSize } = require('./jpeg_segments');

const galerieCli = process.argv[2];
const chromiumPath = process.env.GALERIE_CHROMIUM || '/usr/bin/chromium';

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

function contentType(file) {
  if (/\.html?$/i.test(file)) return 'text/html';
  if (/\.jpe?g$/i.test(file)) return 'image/jpeg';
  return 'application/octet-stream';
}

// Serves the files below root, read-only, on a free loopback port.
function serveFolder(root) {
  const server = http.createServer((req, res) => {
    const urlPath = decodeURIComponent(new URL(req.url, 'http://host').pathname);
    const file = path.resolve(root, `.${urlPath === '/' ? '/index.htm' : urlPath}`);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': contentType(file), 'Cache-Control': 'no-store' });
    res.end(req.method === 'HEAD' ? undefined : fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let work;          // temporary folder: sources and the gallery
let galleryDir;
let server;
let baseUrl;
let browser;
let page;
const expectedCaptions = [];  // per photograph, in page order; null for none
const dialogs = [];
const scriptErrors = [];

before(async () => {
  assert.ok(galerieCli && fs.existsSync(galerieCli), `galerie-cli not found: ${galerieCli}`);
  const dataDir = testDataDir();
  const references = referenceDateTimes(dataDir);

  work = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'galerie-browser-')));
  const hostilePath = path.join(work, 'hostile_date.jpg');
  fs.writeFileSync(hostilePath, withDateTime(fs.readFileSync(path.join(dataDir, hostileBase)), hostileDateTime));

  const sources = photos.map((p) => path.join(dataDir, p)).concat(hostilePath);
  for (const p of photos) {
    assert.ok(references.has(p), `${p} missing from files.tsv`);
    expectedCaptions.push(captionText(references.get(p)));
  }
  expectedCaptions.push(captionText(hostileDateTime));

  galleryDir = path.join(work, 'gallery');
  execFileSync(galerieCli, ['-q', '-o', galleryDir, '--dates', ...sources], { stdio: 'inherit' });

  server = await serveFolder(galleryDir);
  baseUrl = `http://127.0.0.1:${server.address().port}/`;

  browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    timeout: 60000,
  });
  const context = await browser.newContext();
  const watch = (p) => {
    p.on('dialog', (d) => { dialogs.push(d.message()); d.dismiss().catch(() => {}); });
    p.on('pageerror', (e) => scriptErrors.push(`${p.url()}: ${e.message}`));
  };
  context.on('page', watch);
  page = await context.newPage();
  await page.goto(baseUrl, { waitUntil: 'load' });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

function galleryFile(relative) {
  return fs.readFileSync(path.join(galleryDir, relative));
}

test('every preview is loaded at the size of its file', async () => {
  const previews = await page.$$eval('td img', (imgs) => imgs.map((img) => ({
    src: img.getAttribute('src'), complete: img.complete, width: img.naturalWidth, height: img.naturalHeight,
  })));
  assert.equal(previews.length, photos.length + 1);
  previews.forEach((shown, i) => {
    const stem = String(i + 1).padStart(3, '0');
    assert.equal(shown.src, `obr/${stem}_nahled.jpg`);
    assert.ok(shown.complete && shown.width > 0, `${shown.src} did not load`);
    assert.deepEqual({ width: shown.width, height: shown.height }, frameSize(galleryFile(shown.src)), shown.src);
  });
});

test('date captions show as text, the one holding markup included, and no script ran', async () => {
  const captions = await page.$$eval('td:has(img)', (cells) => cells.map((cell) => {
    const font = cell.querySelector('font');
    return font ? font.textContent : null;
  }));
  assert.deepEqual(captions, expectedCaptions);

  const hostileCell = await page.$$eval('td:has(img)', (cells) => ({
    images: cells.at(-1).querySelectorAll('img').length,
    scripts: cells.at(-1).querySelectorAll('script').length,
  }));
  assert.deepEqual(hostileCell, { images: 1, scripts: 0 });
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.deepEqual(dialogs, []);
});

// Clicks preview k and returns the page of the window it opens (a new one the first time;
// the same window, rewritten, after that, since the script opens it by name).
async function openDisplay(k, popup) {
  const link = page.locator('td a').nth(k - 1);
  if (popup) {
    await link.click();
    return popup;
  }
  const [opened] = await Promise.all([page.waitForEvent('popup'), link.click()]);
  return opened;
}

async function shownImage(popup, k) {
  const stem = String(k).padStart(3, '0');
  await popup.waitForFunction(
    (suffix) => [...document.images].some((img) => img.src.endsWith(suffix) && img.complete),
    `/obr/${stem}.jpg`, { timeout: 30000 });
  return popup.evaluate(() => ({
    name: window.name,
    images: [...document.images].map((img) => ({
      src: img.src, width: img.naturalWidth, height: img.naturalHeight,
    })),
  }));
}

test('clicking a preview opens the window "image" showing that photograph\'s display image', async () => {
  let popup;
  for (const k of [1, photos.length + 1]) {
    popup = await openDisplay(k, popup);
    const shown = await shownImage(popup, k);
    const stem = String(k).padStart(3, '0');
    assert.equal(shown.name, 'image');
    assert.equal(shown.images.length, 1);
    assert.equal(shown.images[0].src, `${baseUrl}obr/${stem}.jpg`);
    assert.deepEqual({ width: shown.images[0].width, height: shown.images[0].height },
      frameSize(galleryFile(`obr/${stem}.jpg`)));
  }
  assert.equal(browser.contexts()[0].pages().length, 2, 'the second click reuses the window "image"');
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.deepEqual(dialogs, []);
  // The default header ends display() with popup.document.focus(), which only old browsers
  // have: the image is written before it throws, and the window's document is left open.
  // Any other script error fails the test.
  assert.deepEqual(scriptErrors.filter((e) => !/document\.focus is not a function/.test(e)), []);
});
