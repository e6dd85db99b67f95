'use strict';
// The modern page of a gallery made with --hidpi in headless Chromium at 1, 2 and 3 device
// pixels per CSS pixel, on a phone and a desktop: at 1 the visitor loads what the page
// made without --hidpi loads (within 5%), at 2 and 3 every preview loaded and the viewer's
// image have at least 0.95 x their CSS width x min(DPR, 2) pixels; so do panoramas (16:9
// to 10:1, cut from a 3:2 photograph) among ordinary photographs, as their rows allow.
//
//   node modern_hidpi.test.js GALERIE_CLI [TESTDATA_DIR]
//
// playwright-core comes from the build folder (NODE_PATH).

const { execFileSync } = require('node:child_process');
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { frameSize } = require('./jpeg_segments');
const { serveFolder, launchChromium, testDataDir } = require('./gallery_fixture');
const { makeLargeGallery } = require('./large_gallery');

const galerieCli = process.argv[2];
// Enough that the phone's first screens and the lazy previews near them are a part only.
const count = 100;

const made = {};
let browser;

// A 3:2 photograph (1152 x 768), its top cut to a band `height` pixels high by jpegtran.
function band(height) {
  const photo = path.join(testDataDir(), 'camera-be/canon_eos_rebel_t3i.jpg');
  if (!height) return fs.readFileSync(photo);
  return execFileSync('jpegtran', ['-crop', `1152x${height}+0+0`, photo]);
}

// 3:2, 3:2, 4:1, upright, 4:3, 16:9, 2:1, upright, 4:3 and about 10:1, in turn. On the
// phone the 4:1 does not join the first two, whose row would then grow by 85%.
function panoramaImages() {
  const dataDir = testDataDir();
  const upright = fs.readFileSync(path.join(dataDir, 'camera-le/sony_cybershot_3.jpg'));
  const fourToThree = fs.readFileSync(path.join(dataDir, 'camera-le/fujifilm_finepix6800zoom.jpg'));
  return [band(0), band(0), band(288), upright, fourToThree, band(648), band(576), upright, fourToThree, band(112)];
}

before(async () => {
  for (const [name, args, images] of [['plain', []], ['sharp', ['--hidpi']],
    ['panoramas', ['--hidpi'], panoramaImages()]]) {
    const gallery = makeLargeGallery(galerieCli, count, args, images);
    const server = await serveFolder(gallery.galleryDir);
    made[name] = { ...gallery, server, url: `http://127.0.0.1:${server.address().port}/` };
  }
  browser = await launchChromium();
});

after(async () => {
  if (browser) await browser.close();
  for (const gallery of Object.values(made)) {
    gallery.server.close();
    fs.rmSync(gallery.work, { recursive: true, force: true });
  }
});

const screens = [
  { name: 'phone 390 x 844', options: { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true } },
  { name: 'desktop 1280 x 800', options: { viewport: { width: 1280, height: 800 } } },
];

// The gallery's page at a device pixel ratio, loaded with every preview it asks for: the
// loaded previews with their CSS boxes, and the page's context still open.
async function openPage(gallery, screen, dpr) {
  const context = await browser.newContext({ ...screen.options, deviceScaleFactor: dpr });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(gallery.url, { waitUntil: 'networkidle' });
  const previews = await page.$$eval('td img', (images) => images.filter((i) => i.complete && i.naturalWidth > 0)
    .map((i) => {
      const box = i.getBoundingClientRect();
      return { src: i.currentSrc, top: Math.round(box.top + window.scrollY), width: box.width, height: box.height };
    }));
  return { context, page, previews, errors };
}

// The page as openPage leaves it, then the viewer opened at the first photograph with its
// image loaded.
async function visit(gallery, screen, dpr) {
  gallery.server.requested.length = 0;
  const { context, page, previews, errors } = await openPage(gallery, screen, dpr);
  await page.locator('td a').first().click();
  await page.waitForFunction(() => {
    const img = document.querySelector('dialog[open] img');
    return img && img.complete && img.naturalWidth > 0;
  }, null, { timeout: 10000 });
  await page.waitForLoadState('networkidle');
  const viewer = await page.$eval('dialog img', (i) => ({ src: i.currentSrc, width: i.getBoundingClientRect().width }));
  await context.close();
  return { previews, viewer, requested: [...gallery.server.requested], errors };
}

// The bytes the server sent for the requested paths.
function bytesOf(gallery, requested) {
  return requested.reduce((sum, p) => sum + fs.statSync(path.join(gallery.galleryDir, p === '/' ? 'index.htm' : p)).size, 0);
}

// The pixels of the image file an address names.
function pixelsOf(gallery, address) {
  const file = path.join(gallery.galleryDir, decodeURIComponent(new URL(address).pathname));
  return frameSize(fs.readFileSync(file));
}

describe('at one device pixel per CSS pixel', () => {
  for (const screen of screens) {
    test(`the ${screen.name} loads within 5% of the bytes of the page without --hidpi, no twice-sized image`,
      async (t) => {
        const plain = await visit(made.plain, screen, 1);
        const sharp = await visit(made.sharp, screen, 1);
        assert.deepEqual([...plain.errors, ...sharp.errors], []);
        assert.deepEqual(sharp.requested.filter((p) => p.includes('@2x')), []);
        // The same images, and the page, which names the twice-sized ones too.
        const images = (r) => r.requested.filter((p) => p.endsWith('.jpg')).sort();
        assert.deepEqual(images(sharp), images(plain));
        const before = bytesOf(made.plain, plain.requested);
        const after = bytesOf(made.sharp, sharp.requested);
        t.diagnostic(`${images(sharp).length} images, ${after} bytes; without --hidpi ${before} bytes`);
        assert.ok(after <= before * 1.05, `${after} bytes against ${before} without --hidpi`);
      });
  }
});

describe('on sharper screens', () => {
  for (const screen of screens) {
    for (const dpr of [2, 3]) {
      test(`the ${screen.name} at ${dpr} device pixels per CSS pixel: previews and the viewer have enough pixels`,
        async () => {
          const seen = await visit(made.sharp, screen, dpr);
          assert.deepEqual(seen.errors, []);
          const wanted = Math.min(dpr, 2) * 0.95;
          assert.ok(seen.previews.length >= 10, `${seen.previews.length} previews loaded`);
          for (const shown of [...seen.previews, seen.viewer]) {
            const where = JSON.stringify(shown);
            assert.match(decodeURIComponent(shown.src), /@2x(_nahled)?\.jpg$/, where);
            const pixels = pixelsOf(made.sharp, shown.src);
            assert.ok(pixels.width >= wanted * shown.width, `${where}: ${pixels.width} pixels wide`);
          }
          // The viewer took the display image's twice-sized file, its neighbour's too.
          assert.match(decodeURIComponent(seen.viewer.src), /\/obr\/001@2x\.jpg$/);
          assert.ok(seen.requested.includes('/obr/002@2x.jpg'), JSON.stringify(seen.requested));
          assert.ok(!seen.requested.includes('/obr/002.jpg'), 'the neighbour preloaded twice');
        });
    }
  }
});

// The loaded previews of a page with their CSS boxes.
async function previewBoxes(gallery, screen, dpr) {
  const { context, previews, errors } = await openPage(gallery, screen, dpr);
  await context.close();
  return { previews, errors };
}

// Every preview meets the bound with panoramas in the gallery too: a panorama's preview is
// as tall as a 3:2 one's, and a row that the next, wider photograph did not join grows by
// no more than a 3:2 preview's pixels hold.
describe('panoramas on sharper screens', () => {
  for (const screen of screens) {
    for (const dpr of [2, 3]) {
      test(`the ${screen.name} at ${dpr} device pixels per CSS pixel: every preview of a gallery with panoramas`,
        async (t) => {
          const seen = await previewBoxes(made.panoramas, screen, dpr);
          assert.deepEqual(seen.errors, []);
          const wanted = Math.min(dpr, 2) * 0.95;
          let panoramas = 0;
          let wide = 0;
          let lowest = Infinity;
          for (const shown of seen.previews) {
            assert.match(decodeURIComponent(shown.src), /@2x_nahled\.jpg$/, JSON.stringify(shown));
            const pixels = pixelsOf(made.panoramas, shown.src);
            const density = pixels.width / shown.width;
            lowest = Math.min(lowest, density);
            assert.ok(density >= wanted, `${JSON.stringify({ ...shown, pixels })}: ${density.toFixed(2)} pixels a CSS pixel`);
            if (pixels.width * 2 > pixels.height * 3 + 2) panoramas += 1;
            if (pixels.width >= 3.9 * pixels.height) wide += 1;
          }
          t.diagnostic(`${seen.previews.length} previews, ${panoramas} of them wider than 3:2, ` +
            `at least ${lowest.toFixed(2)} pixels a CSS pixel`);
          assert.ok(wide >= 4, `${wide} previews of 4:1 or wider loaded`);
        });
    }
  }
});
