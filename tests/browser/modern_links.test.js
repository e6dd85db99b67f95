'use strict';
// The modern page's cells as the engine writes them and what they give a visitor: real
// links with sized, lazily loaded previews (no layout shift while previews arrive, few
// requests on a phone, a working page without script), an address per photograph (#N,
// also from a folder on disk, and Back), no movement when the viewer opens and closes with
// scrollbars that take room, an update that writes the same page without converting, and
// the theme's byte budget.
//
//   node modern_links.test.js GALERIE_CLI [TESTDATA_DIR]
//
// playwright-core and axe-core come from the build folder (NODE_PATH).

const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { pathToFileURL } = require('node:url');
const { frameSize } = require('./jpeg_segments');
const { photos, testDataDir, ownCache, makeGallery, serveFolder, launchChromium } = require('./gallery_fixture');

const galerieCli = process.argv[2];
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const themeFolder = path.join(__dirname, '..', '..', 'themes', 'modern');
// Enough photographs that a phone's first screen, and the distance below it within which
// the browser loads a lazy preview, show a part of them.
const extra = 120;
const count = photos.length + 1 + extra;  // the fixture's photographs, its hostile one, then the extra ones
const perRow = 7;                         // the default row of the table

let work;
let galleryDir;
let args;
let server;
let baseUrl;
let browser;

before(async () => {
  const dataDir = testDataDir();
  const listFile = path.join(fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'galerie-list-')), 'list.txt');
  const list = Array.from({ length: extra }, (_, i) => path.join(dataDir, photos[i % photos.length]));
  fs.writeFileSync(listFile, `${list.join('\n')}\n`);
  args = ['--theme', 'modern', '--list', listFile];
  ({ work, galleryDir } = makeGallery(galerieCli, args));
  fs.renameSync(listFile, path.join(work, 'list.txt'));
  fs.rmdirSync(path.dirname(listFile));
  args[3] = path.join(work, 'list.txt');
  server = await serveFolder(galleryDir);
  baseUrl = `http://127.0.0.1:${server.address().port}/`;
  browser = await launchChromium({ classicScrollbars: true });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

const stem = (k) => String(k).padStart(3, '0');
const galleryFile = (relative) => fs.readFileSync(path.join(galleryDir, relative));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The photograph cells of the page's source: link, preview and its attributes.
function sourceCells() {
  const html = galleryFile('index.htm').toString('utf8');
  // Values are quoted, or unquoted when they hold no blank.
  const attributes = (text) => Object.fromEntries([...text.matchAll(/([a-z-]+)=(?:"([^"]*)"|([^\s"'=<>`]+))/g)]
    .map((a) => [a[1], a[2] === undefined ? a[3] : a[2]]));
  return [...html.matchAll(/<TD><a ([^>]*)><img ([^>]*)>/g)].map((m) => ({
    href: attributes(m[1]).href,
    attributes: attributes(m[2]),
  }));
}

// A page of a new browser context with its script errors recorded.
async function newPage(options = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, ...options });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  return { context, page, errors };
}

async function axeViolations(page) {
  await page.evaluate(axeSource);
  return page.evaluate(async () => (await window.axe.run(document)).violations.map((v) => `${v.id} (${v.impact})`));
}

async function viewerShows(page, k) {
  await page.waitForFunction((text) => document.querySelector('dialog').open &&
    document.querySelector('.poradi').textContent === text, `${k} / ${count}`, { timeout: 10000 });
}

async function viewerClosed(page) {
  await page.waitForFunction(() => !document.querySelector('dialog').open && history.state === null, null,
    { timeout: 10000 });
}

describe('the cells the engine writes', () => {
  test('link the display image and state each preview\'s real size, its place and date; lazy after the first row',
    () => {
      const cells = sourceCells();
      assert.equal(cells.length, count);
      cells.forEach((cell, i) => {
        const k = i + 1;
        assert.equal(cell.href, `obr/${stem(k)}.jpg`);
        const a = cell.attributes;
        assert.equal(a.src, `obr/${stem(k)}_nahled.jpg`);
        const size = frameSize(galleryFile(a.src));
        assert.deepEqual({ width: Number(a.width), height: Number(a.height) }, size, a.src);
        assert.match(a.alt, new RegExp(`^Fotografie ${k} z ${count}(, \\d\\d\\.\\d\\d\\.\\d{4})?$`));
        assert.equal(a.loading, i < perRow ? undefined : 'lazy', `loading of ${a.src}`);
        assert.equal(a.decoding, 'async');
      });
      // The fixture's first photograph has a date, its third none.
      assert.match(cells[0].attributes.alt, /, \d\d\.\d\d\.\d{4}$/);
      assert.equal(cells[2].attributes.alt, `Fotografie 3 z ${count}`);
    });

  test('an update converts nothing and writes the same page', () => {
    const images = fs.readdirSync(path.join(galleryDir, 'obr')).sort();
    const stamps = () => images.map((f) => fs.statSync(path.join(galleryDir, 'obr', f)).mtimeMs);
    const page = galleryFile('index.htm');
    const before = stamps();
    execFileSync(galerieCli, ['-q', '-o', galleryDir, '--dates', '--update', ...args, ...photoArgs()],
      { stdio: 'inherit', env: ownCache(work) });
    assert.deepEqual(stamps(), before, 'no image written again');
    assert.ok(galleryFile('index.htm').equals(page), 'the same page');
  });
});

// The photographs as makeGallery gave them: the fixture's, then its hostile one.
function photoArgs() {
  const dataDir = testDataDir();
  return photos.map((p) => path.join(dataDir, p)).concat(path.join(work, 'hostile_date.jpg'));
}

const screens = [
  { name: 'phone 390 x 844', options: { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true,
    deviceScaleFactor: 2 }, lazyDistance: 1250, cutAfter: 14 },
  { name: 'desktop 1280 x 800', options: { viewport: { width: 1280, height: 800 } }, cutAfter: 15 },
];

for (const screen of screens) {
  test(`no layout shift while the page and its previews arrive late on a ${screen.name}`, async () => {
    const { context, page, errors } = await newPage(screen.options);
    await context.addInitScript(() => {
      window.__shifts = [];
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) {
          if (!e.hadRecentInput) window.__shifts.push({ value: e.value, moved: e.sources.map((m) => m.node && m.node.nodeName) });
        }
      }).observe({ type: 'layout-shift', buffered: true });
    });
    // Each preview arrives 300 ms after it is asked for, after the page has been laid out.
    const previews = [];
    await context.route(/_nahled\.jpg$/, async (route) => {
      previews.push(route.request().url());
      await sleep(300);
      await route.continue();
    });
    // The page itself arrives in two parts, cut inside a row of the first screen.
    await page.goto(`${baseUrl}?cut=${screen.cutAfter}`, { waitUntil: 'load' });
    await page.waitForFunction(() => [...document.querySelectorAll('td img')].filter((i) => i.loading !== 'lazy')
      .every((i) => i.complete), null, { timeout: 10000 });
    await page.waitForLoadState('networkidle');
    await sleep(300);
    const shifts = await page.evaluate(() => window.__shifts);
    assert.equal(shifts.reduce((sum, e) => sum + e.value, 0), 0, `cumulative layout shift: ${JSON.stringify(shifts)}`);
    if (screen.lazyDistance) {
      // Chromium asks for a lazy preview within 1250 px below the screen. With three or more
      // previews to a row that holds more than 30 on a phone, but never the whole page.
      const near = await page.evaluate((distance) => [...document.querySelectorAll('td img')]
        .filter((img) => img.getBoundingClientRect().top < window.innerHeight + distance).length, screen.lazyDistance);
      assert.ok(previews.length <= near, `${previews.length} previews asked for before a scroll, ${near} near`);
      assert.ok(previews.length < count, 'some previews wait for a scroll');
    }
    assert.deepEqual(errors, []);
    await context.close();
  });
}

describe('without script', () => {
  test('a click on a preview opens its display image', async () => {
    const { context, page } = await newPage({ javaScriptEnabled: false });
    await page.goto(baseUrl, { waitUntil: 'load' });
    await page.locator('td a').nth(2).click();
    await page.waitForURL(`${baseUrl}obr/003.jpg`, { timeout: 10000 });
    await context.close();
  });

  test('axe-core finds nothing on the page as it is without its script', async () => {
    // axe-core needs script itself: the page is served with its script element removed.
    const { context, page } = await newPage();
    await page.route(baseUrl, async (route) => {
      const html = galleryFile('index.htm').toString('utf8').replace(/<script>[\s\S]*?<\/script>/, '');
      await route.fulfill({ contentType: 'text/html', body: html });
    });
    await page.goto(baseUrl, { waitUntil: 'load' });
    assert.equal(await page.evaluate(() => document.scripts.length), 0);
    assert.deepEqual(await axeViolations(page), []);
    await context.close();
  });
});

describe('an address per photograph', () => {
  for (const origin of ['http', 'file']) {
    test(`#5 opens photograph 5 from ${origin}; moving updates the address; Back stays on the page`, async () => {
      const base = origin === 'http' ? baseUrl : pathToFileURL(path.join(galleryDir, 'index.htm')).href;
      const { context, page, errors } = await newPage();
      await page.goto(`${base}#5`, { waitUntil: 'load' });
      await viewerShows(page, 5);
      assert.equal(page.url(), `${base}#5`);
      assert.equal(await page.evaluate(() => document.querySelector('dialog img').getAttribute('src')), 'obr/005.jpg');
      await page.evaluate(() => { window.__samePage = true; });
      await page.keyboard.press('ArrowRight');
      await viewerShows(page, 6);
      assert.equal(page.url(), `${base}#6`, 'the address follows the photograph shown');
      await page.goBack();
      await viewerClosed(page);
      assert.equal(await page.evaluate(() => window.__samePage), true, 'still the same page');
      assert.equal(page.url(), base.replace(/#.*$/, ''));
      // Opened from the grid, the address names the photograph and Back leaves it again.
      await page.locator('td a').nth(7).click();
      await viewerShows(page, 8);
      assert.equal(page.url(), `${base}#8`);
      await page.goBack();
      await viewerClosed(page);
      assert.equal(page.url(), base);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test('the viewer offers the display image to download and the address to share', async () => {
    const { context, page, errors } = await newPage();
    await page.goto(`${baseUrl}#2`, { waitUntil: 'load' });
    await viewerShows(page, 2);
    const download = page.getByRole('link', { name: 'Stáhnout', exact: true });
    assert.ok(await download.isVisible());
    assert.equal(await download.getAttribute('href'), 'obr/002.jpg');
    await page.keyboard.press('ArrowRight');
    await viewerShows(page, 3);
    assert.equal(await download.getAttribute('href'), 'obr/003.jpg');
    // Headless chromium has no sharing: the button copies the address.
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: baseUrl });
    const share = page.getByRole('button', { name: 'Sdílet', exact: true });
    assert.ok(await share.isVisible());
    await share.click();
    await page.waitForFunction(() => document.querySelector('.sdilet').textContent === 'Adresa zkopírována', null,
      { timeout: 10000 });
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), `${baseUrl}#3`);
    assert.deepEqual(await axeViolations(page), []);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('the viewer on a phone', () => {
  test('its controls leave the photograph uncovered, and the date and the counter are two phrases', async () => {
    const { context, page, errors } = await newPage({ viewport: { width: 390, height: 844 }, isMobile: true,
      hasTouch: true, deviceScaleFactor: 2 });
    await page.goto(`${baseUrl}#2`, { waitUntil: 'load' });
    // The fixture's first two photographs are wide, its third turned upright.
    for (const k of [2, 3]) {
      if (k === 3) await page.keyboard.press('ArrowRight');
      await viewerShows(page, k);
      await page.waitForFunction(() => document.querySelector('dialog img').complete, null, { timeout: 10000 });
      const overlaps = await page.evaluate(() => {
        const image = document.querySelector('dialog img').getBoundingClientRect();
        return [...document.querySelectorAll('dialog button')].filter((b) => b.offsetParent && !b.disabled)
          .filter((b) => {
            const r = b.getBoundingClientRect();
            return r.left < image.right && r.right > image.left && r.top < image.bottom && r.bottom > image.top;
          }).map((b) => b.className);
      });
      assert.deepEqual(overlaps, [], `controls over photograph ${k}`);
    }
    const spoken = await page.evaluate(() => document.querySelector('dialog p').textContent);
    const caption = await page.evaluate(() => document.querySelector('.popis').textContent);
    assert.equal(spoken, `${caption}. 3 / ${count}`);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('no jumps', () => {
  test('with scrollbars that take room, opening and closing the viewer moves nothing', async () => {
    const { context, page, errors } = await newPage({ viewport: { width: 1280, height: 500 } });
    await page.goto(baseUrl, { waitUntil: 'load' });
    const scrollbar = await page.evaluate(() => window.innerWidth - document.documentElement.clientWidth);
    assert.ok(scrollbar > 0, 'the scrollbar takes room');
    await page.evaluate(() => window.scrollTo(0, 300));
    const where = () => page.evaluate(() => ({
      scroll: window.scrollY,
      previews: [...document.querySelectorAll('td img')].slice(0, 20).map((i) => {
        const r = i.getBoundingClientRect();
        return [Math.round(r.left), Math.round(r.top)];
      }),
    }));
    const before = await where();
    // A preview on the screen as it is, so the click scrolls nothing itself.
    const k = await page.evaluate(() => [...document.querySelectorAll('td a')]
      .findIndex((a) => a.getBoundingClientRect().top >= 0)) + 1;
    assert.ok(k > 1, 'the page is scrolled past its first previews');
    await page.locator('td a').nth(k - 1).click();
    await viewerShows(page, k);
    assert.deepEqual(await where(), before, 'while open');
    await page.keyboard.press('Escape');
    await viewerClosed(page);
    assert.deepEqual(await where(), before, 'after closing');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('the theme\'s bytes', () => {
  test('header and footer together at most 4.5 kB after gzip -9', () => {
    const theme = Buffer.concat(['header.htm', 'footer.htm'].map((f) => fs.readFileSync(path.join(themeFolder, f))));
    const gzipped = zlib.gzipSync(theme, { level: 9 }).length;
    assert.ok(gzipped <= 4500, `${gzipped} bytes`);
  });
});
