'use strict';
// Galleries whose name prefix and image folder hold markup, quotes, percent signs, "#",
// "?", a backslash and non-ASCII letters, made by galerie-cli in both themes and opened in
// headless Chromium over a loopback HTTP server: no script hidden in a name runs, on load
// or on a click, every preview loads from its file, and the pop-up (classic) or the viewer
// (modern) shows the display image of the photograph clicked.
//
//   node hostile_names.test.js GALERIE_CLI [TESTDATA_DIR]
//
// playwright-core comes from the build folder (NODE_PATH).

const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { frameSize } = require('./jpeg_segments');
const { photos, makeGallery, serveFolder, launchChromium } = require('./gallery_fixture');

const galerieCli = process.argv[2];
const count = photos.length + 1;  // the fixture's photograph with a hostile date comes last

// Each payload adds one to window.__injected of the document it runs in.
const inject = 'window.__injected=(window.__injected||0)+1';
const names = [
  // A quote that ends the attribute, then an element whose handler runs on load.
  { name: 'markup', folder: `f"><img src=x onerror=${inject}>/`, prefix: `p"><svg onload=${inject}>` },
  // Apostrophes that end the classic link's string around a script, which runs on a click.
  { name: 'a script between apostrophes', folder: `a'+(${inject})+'/`, prefix: '' },
  // An apostrophe alone: the classic link's script no longer parses.
  { name: 'an apostrophe', folder: 'obr/', prefix: 'Eva\'s ' },
  // Characters that end or change a URL path, and letters outside ASCII.
  { name: 'URL characters', folder: 'a%20#?b/', prefix: 'c%41 \u0159\\ 100% #?' },
];
const themes = [
  { name: 'classic', args: [] },
  { name: 'modern', args: ['--theme', 'modern'] },
];

const stem = (k) => String(k).padStart(3, '0');

let browser;
before(async () => {
  browser = await launchChromium();
});
after(async () => {
  if (browser) await browser.close();
});

// The file of a gallery that an image's address names: the address's path, decoded as the
// server decodes it, relative to the gallery's root.
function namedFile(src) {
  return decodeURIComponent(new URL(src).pathname).slice(1);
}

// Which file every preview's address names, whether it loaded, at what size, and how many
// images the table holds (an injected element would add one).
function previews(page) {
  return page.evaluate(() => ({
    tableImages: document.querySelectorAll('table img').length,
    shown: [...document.querySelectorAll('td a img')].map((img) => ({
      src: img.src, complete: img.complete, width: img.naturalWidth, height: img.naturalHeight,
    })),
  }));
}

for (const theme of themes) {
  for (const { name, folder, prefix } of names) {
    describe(`${theme.name} page, ${name} in the names`, () => {
      let work;
      let galleryDir;
      let server;
      let context;
      let page;
      const errors = [];
      const dialogs = [];
      const display = (k) => `${folder}${prefix}${stem(k)}.jpg`;
      const preview = (k) => `${folder}${prefix}${stem(k)}_nahled.jpg`;
      const sizeOf = (relative) => frameSize(fs.readFileSync(path.join(galleryDir, relative)));

      before(async () => {
        ({ work, galleryDir } = makeGallery(galerieCli, ['--prefix', prefix, '--image-folder', folder, ...theme.args]));
        server = await serveFolder(galleryDir);
        context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
        context.on('page', (p) => {
          p.on('dialog', (d) => { dialogs.push(d.message()); d.dismiss().catch(() => {}); });
          p.on('pageerror', (e) => errors.push(e.message));
        });
        page = await context.newPage();
        await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
      });
      after(async () => {
        if (context) await context.close();
        if (server) server.close();
        if (work) fs.rmSync(work, { recursive: true, force: true });
      });

      test('the files keep the names as given', () => {
        for (let k = 1; k <= count; k += 1) {
          assert.ok(fs.existsSync(path.join(galleryDir, display(k))), display(k));
          assert.ok(fs.existsSync(path.join(galleryDir, preview(k))), preview(k));
        }
      });

      test('on load nothing injected runs, and every preview loads from its own file', async () => {
        assert.equal(await page.evaluate(() => window.__injected), undefined, 'script from a name ran');
        const { tableImages, shown } = await previews(page);
        assert.equal(tableImages, count);
        assert.equal(shown.length, count);
        shown.forEach((p, i) => {
          assert.equal(namedFile(p.src), preview(i + 1));
          assert.ok(p.complete && p.width > 0, `${p.src} did not load`);
          assert.deepEqual({ width: p.width, height: p.height }, sizeOf(preview(i + 1)), p.src);
        });
        assert.deepEqual(dialogs, []);
        assert.deepEqual(errors, []);
      });

      if (theme.name === 'classic') {
        test('a click opens the pop-up with that photograph\'s display image, and nothing injected runs', async () => {
          let popup;
          for (const k of [1, count]) {
            const link = page.locator('td a').nth(k - 1);
            if (popup) await link.click();
            else [popup] = await Promise.all([page.waitForEvent('popup', { timeout: 10000 }), link.click()]);
            assert.equal(await page.evaluate(() => window.__injected), undefined, 'script ran on a click');
            await popup.waitForFunction((n) => [...document.images].some((img) => img.complete &&
              decodeURIComponent(new URL(img.src).pathname).slice(1) === n), display(k), { timeout: 10000 });
            const images = await popup.evaluate(() => [...document.images].map((img) => ({
              src: img.src, width: img.naturalWidth, height: img.naturalHeight,
            })));
            assert.equal(images.length, 1);
            assert.equal(namedFile(images[0].src), display(k));
            assert.deepEqual({ width: images[0].width, height: images[0].height }, sizeOf(display(k)));
            assert.equal(await popup.evaluate(() => window.__injected), undefined, 'script ran in the pop-up');
          }
          assert.deepEqual(dialogs, []);
          // The default header ends display() with popup.document.focus(), which only old
          // browsers have; any other script error fails the test.
          assert.deepEqual(errors.filter((e) => !/document\.focus is not a function/.test(e)), []);
        });
      } else {
        // The viewer's image: the file its address names, loaded, and the counter.
        const viewerShows = async (k) => {
          await page.waitForFunction((text) => document.querySelector('.poradi').textContent === text &&
            document.querySelector('dialog img').complete, `${k} / ${count}`, { timeout: 10000 });
          const shown = await page.evaluate(() => {
            const img = document.querySelector('dialog img');
            return { open: document.querySelector('dialog').open, src: img.src, width: img.naturalWidth,
              height: img.naturalHeight };
          });
          assert.ok(shown.open, 'the viewer is open');
          assert.equal(namedFile(shown.src), display(k));
          assert.deepEqual({ width: shown.width, height: shown.height }, sizeOf(display(k)));
        };

        test('a click opens the viewer on that photograph\'s display image; keys, Back and a reload work', async () => {
          await page.locator('td a').nth(1).click();
          await viewerShows(2);
          await page.keyboard.press('ArrowRight');
          await viewerShows(3);
          // The viewer's history entry: a reload shows the same photograph, Back closes it.
          await page.reload({ waitUntil: 'load' });
          await viewerShows(3);
          await page.goBack();
          await page.waitForFunction(() => !document.querySelector('dialog').open && history.state === null, null,
            { timeout: 10000 });
          await page.locator('td a').last().click();
          await viewerShows(count);
          await page.keyboard.press('Escape');
          assert.equal(await page.evaluate(() => window.__injected), undefined, 'script from a name ran');
          assert.deepEqual(dialogs, []);
          assert.deepEqual(errors, []);
        });
      }
    });
  }
}
