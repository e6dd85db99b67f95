'use strict';
// A gallery made by galerie-cli --theme modern (dates on), opened in headless Chromium
// over a loopback HTTP server on a desktop screen and on a touch phone, and once from a
// folder on disk: the previews fit the screen at their own sizes, a click or Enter opens
// the viewer on the same page, keys, buttons, a swipe and Back work as a visitor expects,
// a date holding markup stays text, and axe-core finds no serious fault.
//
//   node modern_theme.test.js GALERIE_CLI [TESTDATA_DIR]
//
// playwright-core and axe-core come from the build folder (NODE_PATH).

const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { frameSize } = require('./jpeg_segments');
const { photos, makeGallery, serveFolder, launchChromium } = require('./gallery_fixture');

const galerieCli = process.argv[2];
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const title = 'Výlet <i>na</i> & "Sněžku"';
const count = photos.length + 1;  // the hostile photograph comes last

let work;
let galleryDir;
let expectedCaptions;
let server;
let baseUrl;
let browser;

before(async () => {
  ({ work, galleryDir, expectedCaptions } = makeGallery(galerieCli, ['--theme', 'modern', '--title', title]));
  server = await serveFolder(galleryDir);
  baseUrl = `http://127.0.0.1:${server.address().port}/`;
  browser = await launchChromium();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

const stem = (k) => String(k).padStart(3, '0');
const galleryFile = (relative) => fs.readFileSync(path.join(galleryDir, relative));
// The short date the page shows for photograph k: day.month.year of its caption, or none.
const shortDate = (caption) => (caption ? caption.slice(0, 10) : null);
const shownCaption = (k) => shortDate(expectedCaptions[k - 1]) || '';

// A page of a new browser context that records every script error, console error, pop-up,
// dialog box and request that leaves the gallery.
async function openGallery(contextOptions, url) {
  const context = await browser.newContext(contextOptions);
  const seen = { errors: [], popups: 0, foreign: [] };
  const page = await context.newPage();
  page.on('pageerror', (e) => seen.errors.push(`script error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') seen.errors.push(`console: ${m.text()}`); });
  page.on('dialog', (d) => { seen.errors.push(`dialog box: ${d.message()}`); d.dismiss().catch(() => {}); });
  page.on('popup', () => { seen.popups += 1; });
  context.on('page', (p) => { if (p !== page) seen.popups += 1; });
  const galleryRoot = url.replace(/index\.htm$/, '');
  page.on('request', (r) => {
    if (!r.url().startsWith(galleryRoot) && !r.url().startsWith('data:')) seen.foreign.push(r.url());
  });
  await page.goto(url, { waitUntil: 'load' });
  return { context, page, seen };
}

// What the viewer shows: open or not, the image, its place on the screen, caption, counter.
function viewerState(page) {
  return page.evaluate(() => {
    const viewer = document.querySelector('dialog');
    const img = viewer.querySelector('img');
    const box = img.getBoundingClientRect();
    return {
      open: viewer.open,
      src: img.getAttribute('src'),
      complete: img.complete,
      natural: { width: img.naturalWidth, height: img.naturalHeight },
      box: { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height },
      screen: { width: window.innerWidth, height: window.innerHeight },
      caption: viewer.querySelector('.popis').textContent,
      captionElements: viewer.querySelector('.popis').children.length,
      counter: viewer.querySelector('.poradi').textContent,
      historyLength: history.length,
    };
  });
}

async function waitForCounter(page, k) {
  await page.waitForFunction((text) => document.querySelector('.poradi').textContent === text, `${k} / ${count}`,
    { timeout: 10000 });
}

// The viewer shows photograph k: its display image, loaded, fitted to the screen without
// being enlarged, with its caption and "k / n".
async function assertShows(page, k) {
  await waitForCounter(page, k);
  await page.waitForFunction(() => document.querySelector('dialog img').complete, null, { timeout: 10000 });
  const state = await viewerState(page);
  assert.ok(state.open, 'the viewer is open');
  assert.equal(state.src, `obr/${stem(k)}.jpg`);
  assert.deepEqual(state.natural, frameSize(galleryFile(`obr/${stem(k)}.jpg`)));
  assert.ok(state.box.left >= 0 && state.box.top >= 0 && state.box.right <= state.screen.width &&
    state.box.bottom <= state.screen.height, `image inside the screen: ${JSON.stringify(state)}`);
  assert.ok(state.box.width <= state.natural.width + 0.5, 'not enlarged');
  const ratio = (s) => s.width / s.height;
  assert.ok(Math.abs(ratio(state.box) - ratio(state.natural)) < 0.02, 'proportions kept');
  assert.equal(state.caption, shownCaption(k));
  assert.equal(state.captionElements, 0);
  return state;
}

// Closed, and its history entry left: the dialog closes at once, but the page leaves the
// entry with history.back(), whose popstate comes later.
async function viewerIsClosed(page) {
  await page.waitForFunction(() => !document.querySelector('dialog').open && history.state === null, null,
    { timeout: 10000 });
}

// The focus ends on the link with this href. The dialog gives the focus back to the link
// that opened it as it closes, and the page's close handler, a task later, moves it to the
// preview last shown: wait for that, then compare (so a failure shows where it is).
async function focusEndsOn(page, href, message) {
  const focused = () => page.evaluate(() => document.activeElement.getAttribute('href'));
  await page.waitForFunction((h) => document.activeElement.getAttribute('href') === h, href, { timeout: 10000 })
    .catch(() => {});
  assert.equal(await focused(), href, message);
}

async function scriptRanFromCaption(page) {
  return page.evaluate(() => window.__pwned !== undefined);
}

// axe-core's violations of impact serious or critical on the page as it is now.
async function seriousViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => (await window.axe.run(document)).violations);
  return violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

const screens = [
  { name: 'desktop 1280 x 800', options: { viewport: { width: 1280, height: 800 } } },
  { name: 'phone 390 x 844', touch: true,
    options: { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 } },
];

for (const screen of screens) {
  describe(`modern page on a ${screen.name}`, () => {
    let context;
    let page;
    let seen;

    before(async () => {
      ({ context, page, seen } = await openGallery(screen.options, baseUrl));
    });
    after(async () => {
      if (context) await context.close();
    });

    test('every preview loads at its own size and is shown in its proportions, and nothing scrolls sideways', async () => {
      const previews = await page.$$eval('td a img', (imgs) => imgs.map((img) => ({
        src: img.getAttribute('src'), complete: img.complete,
        natural: { width: img.naturalWidth, height: img.naturalHeight },
        shown: { width: img.getBoundingClientRect().width, height: img.getBoundingClientRect().height },
      })));
      assert.equal(previews.length, count);
      previews.forEach((p, i) => {
        assert.equal(p.src, `obr/${stem(i + 1)}_nahled.jpg`);
        assert.ok(p.complete && p.natural.width > 0, `${p.src} did not load`);
        assert.deepEqual(p.natural, frameSize(galleryFile(p.src)), p.src);
        // The grid scales each preview to fill its row, never distorting it.
        assert.ok(Math.abs(p.shown.height - (p.shown.width * p.natural.height) / p.natural.width) <= 1,
          `${p.src} shown ${JSON.stringify(p.shown)}, natural ${JSON.stringify(p.natural)}`);
      });
      const widths = await page.evaluate(() => ({
        page: document.documentElement.scrollWidth, screen: document.documentElement.clientWidth,
      }));
      assert.ok(widths.page <= widths.screen, `page ${widths.page} px wide on a ${widths.screen} px screen`);
      // The table's filler cells after the last photograph take no room in the grid.
      const fillers = await page.$$eval('td:not(:has(a))', (tds) => tds.map((td) => td.getClientRects().length));
      assert.deepEqual(fillers, [0, 0]);
      assert.equal(await page.title(), title);
      assert.equal(await page.locator('h1').textContent(), title);
    });

    test('a click opens the viewer on the same page with that photograph\'s display image', async () => {
      const before = await page.evaluate(() => history.length);
      const requestsBefore = server.requested.length;
      await page.locator('td a').nth(1).click();
      const state = await assertShows(page, 2);
      assert.equal(state.historyLength, before + 1, 'one history entry for the open viewer');
      assert.equal(seen.popups, 0, 'no pop-up or new page');
      assert.equal(context.pages().length, 1);
      assert.equal(page.url(), `${baseUrl}#2`, 'the address names the photograph shown');
      for (const name of ['Předchozí', 'Další', 'Zavřít'])
        assert.ok(await page.getByRole('button', { name, exact: true }).isVisible(), `button ${name}`);
      // Both neighbours are fetched before they are asked for, and no other display image.
      const displayImagesFetched = () => server.requested.slice(requestsBefore).filter((p) => /^\/obr\/\d+\.jpg$/.test(p));
      const deadline = Date.now() + 10000;
      while (displayImagesFetched().length < 3 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
      assert.deepEqual(displayImagesFetched().sort(), ['/obr/001.jpg', '/obr/002.jpg', '/obr/003.jpg']);

      await page.keyboard.press('Escape');
      await viewerIsClosed(page);
      await focusEndsOn(page, 'obr/002.jpg', 'the focus is back on the preview');
      assert.equal(await page.evaluate(() => history.state), null, 'the viewer\'s history entry is left');
    });

    test('Enter on a focused preview opens it; Right, Right, Left, End, Home move with the counter', async () => {
      await page.locator('td a').first().focus();
      await page.keyboard.press('Enter');
      await assertShows(page, 1);
      const length = await page.evaluate(() => history.length);
      for (const [key, k] of [['ArrowRight', 2], ['ArrowRight', 3], ['ArrowLeft', 2], ['End', count], ['Home', 1]]) {
        await page.keyboard.press(key);
        await assertShows(page, k);
      }
      assert.equal(await page.evaluate(() => history.length), length, 'moving adds no history entry');
      // The buttons move too, and the previous one is gone on the first photograph.
      await page.getByRole('button', { name: 'Další', exact: true }).click();
      await assertShows(page, 2);
      await page.getByRole('button', { name: 'Předchozí', exact: true }).click();
      await assertShows(page, 1);
      assert.ok(!(await page.getByRole('button', { name: 'Předchozí', exact: true }).isVisible()));
      // Going, the previous button hands the focus on to the next one, also when pressed
      // from the keyboard, instead of dropping it to the page.
      const focused = () => page.evaluate(() => document.activeElement.className);
      assert.equal(await focused(), 'dalsi');
      await page.keyboard.press('Enter');
      await assertShows(page, 2);
      await page.keyboard.press('Shift+Tab');
      assert.equal(await focused(), 'predchozi');
      await page.keyboard.press('Enter');
      await assertShows(page, 1);
      assert.equal(await focused(), 'dalsi');
      await page.getByRole('button', { name: 'Zavřít', exact: true }).click();
      await viewerIsClosed(page);
      assert.equal(await page.evaluate(() => history.state), null);
    });

    test('the browser\'s Back closes the viewer and stays on the page', async () => {
      await page.evaluate(() => { window.__samePage = true; });
      await page.locator('td a').nth(2).click();
      await assertShows(page, 3);
      await page.keyboard.press('ArrowRight');
      await assertShows(page, 4);
      await page.goBack();
      await viewerIsClosed(page);
      assert.equal(await page.evaluate(() => window.__samePage), true, 'still the same page');
      assert.equal(page.url(), baseUrl);
      await focusEndsOn(page, 'obr/004.jpg', 'the focus is on the preview last shown');
    });

    if (screen.touch) {
      test('a horizontal swipe moves to the neighbour, an upward one does not, a downward one closes', async () => {
        await page.locator('td a').first().tap();
        await assertShows(page, 1);
        const cdp = await context.newCDPSession(page);
        const swipe = async (from, to) => {
          await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [from] });
          for (let step = 1; step <= 5; step += 1) {
            const point = { x: from.x + ((to.x - from.x) * step) / 5, y: from.y + ((to.y - from.y) * step) / 5 };
            await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [point] });
          }
          await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
        };
        await swipe({ x: 300, y: 420 }, { x: 80, y: 430 });  // right to left: the next one
        await assertShows(page, 2);
        await swipe({ x: 200, y: 600 }, { x: 210, y: 300 });  // upwards: no move
        await swipe({ x: 80, y: 420 }, { x: 300, y: 410 });   // left to right: the previous one
        await assertShows(page, 1);
        await swipe({ x: 200, y: 300 }, { x: 210, y: 600 });  // downwards: closed
        await cdp.detach();
        await viewerIsClosed(page);
      });
    }

    test('a date caption holding markup shows as text and runs nothing, in the grid and the viewer', async () => {
      const cells = await page.$$eval('td:has(a)', (tds) => tds.map((td) => ({
        caption: td.querySelector('small') ? td.querySelector('small').textContent : null,
        images: td.querySelectorAll('img').length,
        scripts: td.querySelectorAll('script').length,
      })));
      assert.deepEqual(cells.map((c) => c.caption), expectedCaptions.map(shortDate));
      assert.deepEqual(cells.at(-1), { caption: shortDate(expectedCaptions.at(-1)), images: 1, scripts: 0 });
      await page.locator('td a').last().click();
      await assertShows(page, count);
      assert.equal(await scriptRanFromCaption(page), false);
      await page.keyboard.press('Escape');
      await viewerIsClosed(page);
    });

    test('axe-core finds no serious or critical fault in the grid or the open viewer', async () => {
      assert.deepEqual(await seriousViolations(page), []);
      await page.locator('td a').nth(1).click();
      await assertShows(page, 2);
      assert.deepEqual(await seriousViolations(page), []);
      await page.keyboard.press('Escape');
      await viewerIsClosed(page);
    });

    test('no script error, console error, dialog box or request outside the gallery', () => {
      assert.deepEqual(seen.errors, []);
      assert.deepEqual(seen.foreign, []);
    });
  });
}

describe('modern page at the narrowest widths', () => {
  test('no sideways scrolling from 320 px on, two columns or more from 360 px on', async () => {
    const { context, page, seen } = await openGallery({ viewport: { width: 320, height: 640 }, isMobile: true,
      hasTouch: true }, baseUrl);
    for (const width of [320, 360, 412]) {
      await page.setViewportSize({ width, height: 640 });
      const layout = await page.evaluate(() => ({
        page: document.documentElement.scrollWidth, screen: document.documentElement.clientWidth,
        firstRowTops: [...document.querySelectorAll('td a img')].slice(0, 2)
          .map((img) => Math.round(img.closest('a').getBoundingClientRect().top)),
      }));
      assert.ok(layout.page <= layout.screen, `page ${layout.page} px wide on a ${layout.screen} px screen`);
      if (width >= 360) assert.equal(layout.firstRowTops[0], layout.firstRowTops[1], `two in a row at ${width} px`);
    }
    assert.deepEqual(seen.errors, []);
    await context.close();
  });
});

describe('modern page opened from a folder on disk', () => {
  test('the viewer opens, moves and closes with Back', async () => {
    const url = pathToFileURL(path.join(galleryDir, 'index.htm')).href;
    const { context, page, seen } = await openGallery({ viewport: { width: 1280, height: 800 } }, url);
    await page.locator('td a').first().click();
    await assertShows(page, 1);
    await page.keyboard.press('ArrowRight');
    await assertShows(page, 2);
    await page.goBack();
    await viewerIsClosed(page);
    assert.equal(page.url(), url);
    assert.deepEqual(seen.errors, []);
    assert.deepEqual(seen.foreign, []);
    await context.close();
  });
});

describe('modern page reloaded while the viewer is open', () => {
  test('shows the same photograph again, and Escape then leaves the viewer\'s history entry', async () => {
    const { context, page, seen } = await openGallery({ viewport: { width: 1280, height: 800 } }, baseUrl);
    await page.locator('td a').nth(2).click();
    await assertShows(page, 3);
    await page.keyboard.press('ArrowRight');
    await assertShows(page, 4);
    await page.reload({ waitUntil: 'load' });
    await assertShows(page, 4);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => history.state === null && !document.querySelector('dialog').open, null,
      { timeout: 10000 });
    await page.waitForLoadState('load');
    assert.equal(page.url(), baseUrl);
    assert.deepEqual(seen.errors, []);
    await context.close();
  });
});

describe('modern page source', () => {
  test('script and style together under 12 KB, with no eval and no markup written from data', () => {
    const html = galleryFile('index.htm').toString('utf8');
    const pieces = (tag) => [...html.matchAll(new RegExp(`<${tag}>([\\s\\S]*?)</${tag}>`, 'g'))].map((m) => m[1]);
    const scripts = pieces('script');
    const styles = pieces('style');
    assert.equal(scripts.length, 1);
    assert.equal(styles.length, 1);
    const bytes = Buffer.byteLength(scripts.join('') + styles.join(''), 'utf8');
    assert.ok(bytes < 12 * 1000, `script and style: ${bytes} bytes`);
    for (const forbidden of [/\beval\s*\(/, /\bnew\s+Function\b/, /innerHTML/, /outerHTML/, /insertAdjacentHTML/,
      /document\.write/, /setTimeout\s*\(\s*['"`]/])
      assert.doesNotMatch(scripts[0], forbidden);
    assert.doesNotMatch(html, /\b(src|href)\s*=\s*["']?(https?:)?\/\//i, 'no resource from the network');
    assert.match(html, /^<!DOCTYPE html>\r\n<html lang="cs">\r\n<head>\r\n<meta charset="utf-8">\r\n/);
    assert.match(html, /<meta name="viewport" content="width=device-width, initial-scale=1">/);
  });
});
