'use strict';
// The modern page of a 300-photograph holiday in headless Chromium: rows filled by the
// previews' proportions (at least three to a row on a phone, the page short enough to
// scroll through), a short date under each preview, the page's weight and its one request
// before the first paint, and the viewer's gestures: double tap, swipe down, pinch and
// the fullscreen button.
//
//   node modern_grid.test.js GALERIE_CLI [TESTDATA_DIR]
//
// playwright-core comes from the build folder (NODE_PATH).

const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { pathToFileURL } = require('node:url');
const { serveFolder, launchChromium } = require('./gallery_fixture');
const { makeLargeGallery } = require('./large_gallery');

const galerieCli = process.argv[2];
const count = 300;

let work;
let galleryDir;
let dateTimes;
let server;
let baseUrl;
let browser;

before(async () => {
  ({ work, galleryDir, dateTimes } = makeLargeGallery(galerieCli, count));
  server = await serveFolder(galleryDir);
  baseUrl = `http://127.0.0.1:${server.address().port}/`;
  browser = await launchChromium();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

const phone = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const desktop = { viewport: { width: 1280, height: 800 } };

async function newPage(options, url = baseUrl) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url, { waitUntil: 'load' });
  return { context, page, errors };
}

// The previews grouped into rows by where they stand: for each row the number of
// previews, the heights of the shown previews, its left and right ends, and the room the
// grid gives a row.
function rowsOfPreviews(page) {
  return page.evaluate(() => {
    const grid = document.querySelector('table.galerie').getBoundingClientRect();
    const rows = [];
    for (const link of document.querySelectorAll('td a')) {
      const box = link.getBoundingClientRect();
      const img = link.querySelector('img').getBoundingClientRect();
      let row = rows.at(-1);
      if (!row || Math.abs(row.top - box.top) > 1) rows.push(row = { top: box.top, left: box.left, heights: [] });
      row.heights.push(img.height);
      row.right = box.right;
    }
    return { rows, left: grid.left, right: grid.right };
  });
}

describe('the grid', () => {
  for (const screen of [{ name: 'phone 390 x 844', options: phone, atLeast: 3 },
    { name: 'desktop 1280 x 800', options: desktop, atLeast: 7 }]) {
    test(`full rows on a ${screen.name}: at least ${screen.atLeast} previews, flush at both ends, equally tall`,
      async () => {
        const { context, page, errors } = await newPage(screen.options);
        const { rows, left, right } = await rowsOfPreviews(page);
        assert.equal(rows.reduce((sum, r) => sum + r.heights.length, 0), count);
        rows.slice(0, -1).forEach((row, i) => {
          const where = `row ${i + 1}: ${JSON.stringify(row)}`;
          assert.ok(row.heights.length >= screen.atLeast, where);
          assert.ok(Math.abs(row.left - left) <= 1 && Math.abs(row.right - right) <= 1, `${where} in ${left}..${right}`);
          assert.ok(Math.max(...row.heights) - Math.min(...row.heights) <= 1, where);
        });
        // The last row keeps the height of the others instead of stretching its few previews.
        const last = rows.at(-1);
        assert.ok(last.right < right - 1, `the last row ends at ${last.right} of ${right}`);
        assert.ok(Math.max(...last.heights) <= Math.max(...rows[0].heights) * 1.2, JSON.stringify(last));
        assert.deepEqual(errors, []);
        await context.close();
      });
  }

  test('the page of 300 photographs is at most 12,000 px tall on a phone, without sideways scrolling', async () => {
    const { context, page } = await newPage(phone);
    const size = await page.evaluate(() => ({
      height: document.documentElement.scrollHeight,
      width: document.documentElement.scrollWidth,
      screen: document.documentElement.clientWidth,
    }));
    assert.ok(size.height <= 12000, `${size.height} px`);
    assert.ok(size.width <= size.screen, `${size.width} px wide on a ${size.screen} px screen`);
    await context.close();
  });

  test('a short date (day.month.year) under each preview, the alt saying it for screen readers', async () => {
    const { context, page } = await newPage(desktop);
    const cells = await page.$$eval('td a', (links) => links.map((a) => {
      const img = a.querySelector('img').getBoundingClientRect();
      const date = a.querySelector('small');
      const box = date ? date.getBoundingClientRect() : null;
      return { alt: a.querySelector('img').alt, date: date && date.textContent, below: box && box.top >= img.bottom - 0.5,
        hidden: date && date.getAttribute('aria-hidden'), shown: !!box && box.height > 0 };
    }));
    const short = (d) => `${d.slice(8, 10)}.${d.slice(5, 7)}.${d.slice(0, 4)}`;
    assert.deepEqual(cells, dateTimes.map((d, i) => ({ alt: `Fotografie ${i + 1} z ${count}, ${short(d)}`,
      date: short(d), below: true, hidden: 'true', shown: true })));
    await context.close();
  });
});

describe('the page\'s weight and first paint', () => {
  test('the page of 300 photographs is at most 10 kB after gzip', () => {
    const page = fs.readFileSync(path.join(galleryDir, 'index.htm'));
    const gzipped = zlib.gzipSync(page).length;
    assert.ok(gzipped <= 10000, `${gzipped} bytes`);
  });

  test('nothing but the page itself is fetched before the first paint', async () => {
    const { context, page } = await newPage(phone);
    const timing = await page.evaluate(() => new Promise((resolve) => {
      new PerformanceObserver((list, observer) => {
        const paint = list.getEntries().find((e) => e.name === 'first-paint');
        if (!paint) return;
        observer.disconnect();
        resolve({
          paint: paint.startTime,
          blocking: performance.getEntriesByType('resource').filter((r) => r.renderBlockingStatus === 'blocking')
            .map((r) => r.name),
          before: performance.getEntriesByType('resource').filter((r) => r.startTime < paint.startTime)
            .map((r) => r.name),
        });
      }).observe({ type: 'paint', buffered: true });
    }));
    assert.deepEqual(timing.blocking, [], 'no request holds the first paint back');
    // Previews may be asked for before it, but none is waited for.
    assert.ok(timing.before.every((url) => /_nahled\.jpg$/.test(url)), JSON.stringify(timing.before));
    const html = fs.readFileSync(path.join(galleryDir, 'index.htm'), 'utf8');
    assert.doesNotMatch(html, /<link[^>]+rel=["']?stylesheet|<script[^>]+src=|@import/i);
    await context.close();
  });
});

// The viewer opened at photograph 1 on a phone, its image loaded.
async function phoneViewer() {
  const opened = await newPage(phone, `${baseUrl}#1`);
  await opened.page.waitForFunction(() => document.querySelector('dialog').open &&
    document.querySelector('dialog img').complete, null, { timeout: 10000 });
  opened.cdp = await opened.context.newCDPSession(opened.page);
  return opened;
}

// A tap whose events carry the given time (seconds), so that how quickly two taps follow
// each other is the test's choice, not the load of the machine's.
async function tapAt(cdp, point, timestamp = Date.now() / 1000) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point], timestamp });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [], timestamp });
}

// Two taps 150 ms apart, at least a second after any earlier tap.
let lastTap = 0;
async function doubleTapAt(cdp, point) {
  const first = Math.max(Date.now() / 1000, lastTap + 1);
  lastTap = first + 0.15;
  await tapAt(cdp, point, first);
  await tapAt(cdp, point, lastTap);
}

async function swipe(cdp, from, to) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [from] });
  for (let step = 1; step <= 5; step += 1) {
    const point = { x: from.x + ((to.x - from.x) * step) / 5, y: from.y + ((to.y - from.y) * step) / 5 };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [point] });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// The viewer's image: where it is, its shown and natural size, and how far the viewer scrolled.
function viewerImage(page) {
  return page.evaluate(() => {
    const viewer = document.querySelector('dialog');
    const img = viewer.querySelector('img');
    const box = img.getBoundingClientRect();
    return { open: viewer.open, counter: viewer.querySelector('.poradi').textContent, left: box.left, top: box.top,
      width: box.width, height: box.height, naturalWidth: img.naturalWidth, naturalHeight: img.naturalHeight,
      scrollLeft: viewer.scrollLeft, scrollTop: viewer.scrollTop, screen: window.innerWidth };
  });
}

describe('the viewer\'s gestures', () => {
  test('a double tap shows the photograph at its own pixels, the tapped point kept in place; another fits it', async () => {
    const { context, page, errors, cdp } = await phoneViewer();
    const fitted = await viewerImage(page);
    // The fixture's first photograph is wider than the phone: fitting shrinks it.
    assert.ok(fitted.width < fitted.naturalWidth && fitted.width <= fitted.screen, JSON.stringify(fitted));
    const point = { x: fitted.left + fitted.width * 0.75, y: fitted.top + fitted.height * 0.5 };
    lastTap = Date.now() / 1000;
    await tapAt(cdp, point, lastTap);
    assert.equal((await viewerImage(page)).width, fitted.width, 'one tap changes nothing');
    await doubleTapAt(cdp, point);
    await page.waitForFunction((w) => document.querySelector('dialog img').getBoundingClientRect().width !== w,
      fitted.width, { timeout: 5000 });
    const full = await viewerImage(page);
    assert.equal(full.width, full.naturalWidth);
    assert.equal(full.height, full.naturalHeight);
    // Along a side longer than the screen the point under the finger shows the same place
    // of the photograph as before; along a shorter one the photograph is centred.
    const screen = await page.evaluate(() => ({ width: window.innerWidth, height: window.innerHeight }));
    assert.ok(full.width > screen.width, 'the test needs a photograph wider than the phone');
    assert.ok(Math.abs((point.x - full.left) / full.width - (point.x - fitted.left) / fitted.width) < 0.02,
      JSON.stringify({ point, full, fitted }));
    if (full.height > screen.height)
      assert.ok(Math.abs((point.y - full.top) / full.height - (point.y - fitted.top) / fitted.height) < 0.02);
    else assert.ok(Math.abs(full.top + full.height / 2 - screen.height / 2) < 80, JSON.stringify(full));
    // A swipe at its own pixels moves the view, not to the next photograph.
    await swipe(cdp, { x: 300, y: 400 }, { x: 100, y: 410 });
    assert.equal((await viewerImage(page)).counter, `1 / ${count}`);
    const moved = await viewerImage(page);
    await doubleTapAt(cdp, { x: 200, y: 300 });
    await page.waitForFunction((w) => document.querySelector('dialog img').getBoundingClientRect().width !== w,
      moved.width, { timeout: 5000 });
    assert.equal((await viewerImage(page)).width, fitted.width, 'fitted again');
    // The next photograph starts fitted.
    await doubleTapAt(cdp, point);
    await page.keyboard.press('ArrowRight');
    await page.waitForFunction(() => document.querySelector('dialog img').complete, null, { timeout: 10000 });
    const next = await viewerImage(page);
    assert.equal(next.counter, `2 / ${count}`);
    assert.ok(next.width <= next.screen, JSON.stringify(next));
    assert.deepEqual(errors, []);
    await cdp.detach();
    await context.close();
  });

  test('a double click does the same on a desktop', async () => {
    const { context, page, errors } = await newPage({ viewport: { width: 400, height: 300 } }, `${baseUrl}#2`);
    await page.waitForFunction(() => document.querySelector('dialog img').complete, null, { timeout: 10000 });
    const fitted = await viewerImage(page);
    assert.ok(fitted.width < fitted.naturalWidth, JSON.stringify(fitted));
    await page.locator('dialog img').dblclick();
    await page.waitForFunction((w) => document.querySelector('dialog img').getBoundingClientRect().width !== w,
      fitted.width, { timeout: 5000 });
    assert.equal((await viewerImage(page)).width, fitted.naturalWidth);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a swipe down closes the viewer and leaves its history entry; one up does not', async () => {
    const { context, page, errors, cdp } = await phoneViewer();
    await swipe(cdp, { x: 200, y: 600 }, { x: 205, y: 300 });
    assert.equal((await viewerImage(page)).open, true, 'still open after a swipe up');
    await swipe(cdp, { x: 200, y: 300 }, { x: 210, y: 600 });
    await page.waitForFunction(() => !document.querySelector('dialog').open && history.state === null, null,
      { timeout: 10000 });
    assert.equal(page.url(), baseUrl);
    assert.deepEqual(errors, []);
    await cdp.detach();
    await context.close();
  });

  // Headless Chromium does not zoom on a synthesized pinch (Input.synthesizePinchGesture
  // leaves the scale at 1), so this checks that nothing stands in the browser's way.
  test('a pinch is left to the browser: zoom allowed by the page, the viewer and its image', async () => {
    const { context, page, errors, cdp } = await phoneViewer();
    const meta = await page.getAttribute('meta[name=viewport]', 'content');
    assert.doesNotMatch(meta, /user-scalable\s*=\s*(no|0)|maximum-scale/, 'the page may be zoomed');
    const allowed = await page.evaluate(() => ['dialog', 'dialog img', 'dialog p'].map((s) => {
      const action = getComputedStyle(document.querySelector(s)).touchAction;
      return action === 'auto' || action === 'manipulation' || action.includes('pinch-zoom');
    }));
    assert.deepEqual(allowed, [true, true, true]);
    // Two fingers on the image: no handler keeps the browser from zooming.
    const prevented = await page.evaluate(() => {
      const img = document.querySelector('dialog img');
      const finger = (id, x) => new Touch({ identifier: id, target: img, clientX: x, clientY: 400 });
      return ['touchstart', 'touchmove', 'touchend'].map((type) => {
        const touches = type === 'touchend' ? [] : [finger(1, 150), finger(2, type === 'touchmove' ? 300 : 250)];
        const event = new TouchEvent(type, { touches, changedTouches: touches, bubbles: true, cancelable: true });
        img.dispatchEvent(event);
        return event.defaultPrevented;
      });
    });
    assert.deepEqual(prevented, [false, false, false]);
    assert.equal((await viewerImage(page)).counter, `1 / ${count}`);
    assert.deepEqual(errors, []);
    await cdp.detach();
    await context.close();
  });
});

describe('the viewer\'s controls', () => {
  test('a fullscreen button where the browser allows it, which makes the viewer fill the screen and back', async () => {
    const { context, page, errors } = await newPage(desktop, `${baseUrl}#3`);
    const button = page.getByRole('button', { name: 'Celá obrazovka', exact: true });
    assert.equal(await page.evaluate(() => document.fullscreenEnabled), true, 'headless Chromium allows it');
    assert.ok(await button.isVisible());
    await button.click();
    await page.waitForFunction(() => document.fullscreenElement === document.documentElement, null,
      { timeout: 5000 });
    // The viewer stays above the page that fills the screen.
    assert.equal(await page.evaluate(() => document.elementFromPoint(innerWidth / 2, innerHeight / 2).closest('dialog') !== null), true);
    await button.click();
    await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 });
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('no fullscreen button where the browser does not allow it', async () => {
    const context = await browser.newContext(desktop);
    await context.addInitScript(() => Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false }));
    const page = await context.newPage();
    await page.goto(`${baseUrl}#3`, { waitUntil: 'load' });
    await page.waitForFunction(() => document.querySelector('dialog').open, null, { timeout: 10000 });
    assert.equal(await page.locator('.cela').isVisible(), false);
    await context.close();
  });

  test('at most 20 elements, the date and the counter two phrases, from a folder on disk too', async () => {
    const url = pathToFileURL(path.join(galleryDir, 'index.htm')).href;
    const { context, page, errors } = await newPage(phone, `${url}#7`);
    await page.waitForFunction(() => document.querySelector('dialog').open, null, { timeout: 10000 });
    const viewer = await page.evaluate(() => {
      const dialog = document.querySelector('dialog');
      const line = dialog.querySelector('p');
      return { elements: dialog.querySelectorAll('*').length + 1, spoken: line.textContent,
        phrases: [...line.children].filter((e) => !e.classList.contains('nazev')).map((e) => e.textContent) };
    });
    assert.ok(viewer.elements <= 20, `${viewer.elements} elements`);
    const d = dateTimes[6];
    const date = `${d.slice(8, 10)}.${d.slice(5, 7)}.${d.slice(0, 4)}`;
    assert.equal(viewer.spoken, `${date}. 7 / ${count}`);
    assert.deepEqual(viewer.phrases, [date, `7 / ${count}`], 'two elements');
    assert.deepEqual(errors, []);
    await context.close();
  });
});
