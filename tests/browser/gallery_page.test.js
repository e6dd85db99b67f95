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
const fs = require('node:fs');
const path = require('node:path');
const { frameSize } = require('./jpeg_segments');
const { photos, makeGallery, serveFolder, launchChromium } = require('./gallery_fixture');

const galerieCli = process.argv[2];

let work;          // temporary folder: sources and the gallery
let galleryDir;
let server;
let baseUrl;
let browser;
let page;
let expectedCaptions;  // per photograph, in page order; null for none
const dialogs = [];
const scriptErrors = [];

before(async () => {
  ({ work, galleryDir, expectedCaptions } = makeGallery(galerieCli));
  server = await serveFolder(galleryDir);
  baseUrl = `http://127.0.0.1:${server.address().port}/`;
  browser = await launchChromium();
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
