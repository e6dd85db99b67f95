'use strict';
// Prints the figures the README states for the modern page: the theme's and a
// 300-photograph page's bytes after gzip, and on a phone and a desktop screen the layout
// shift while previews arrive late, the previews (and their bytes) asked for before the
// first scroll, and the page's height. Not a test; scripts/readme-pictures.sh runs it.
//
//   node readme_figures.js GALERIE_CLI [TESTDATA_DIR]

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { serveFolder, launchChromium } = require('./gallery_fixture');
const { makeLargeGallery } = require('./large_gallery');

const galerieCli = process.argv[2];
const themeFolder = path.join(__dirname, '..', '..', 'themes', 'modern');
const screens = [
  { name: 'phone 390 x 844', options: { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true,
    deviceScaleFactor: 2 } },
  { name: 'desktop 1280 x 800', options: { viewport: { width: 1280, height: 800 } } },
];

async function measure(browser, baseUrl, galleryDir, options) {
  const context = await browser.newContext(options);
  await context.addInitScript(() => {
    window.__shift = 0;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) if (!e.hadRecentInput) window.__shift += e.value;
    }).observe({ type: 'layout-shift', buffered: true });
  });
  const previews = [];
  await context.route(/_nahled\.jpg$/, async (route) => {
    previews.push(decodeURIComponent(new URL(route.request().url()).pathname));
    await new Promise((r) => setTimeout(r, 300));
    await route.continue();
  });
  const page = await context.newPage();
  await page.goto(baseUrl, { waitUntil: 'load' });
  await page.waitForLoadState('networkidle');
  const { shift, height } = await page.evaluate(() => ({
    shift: window.__shift, height: document.documentElement.scrollHeight,
  }));
  const bytes = previews.reduce((sum, p) => sum + fs.statSync(path.join(galleryDir, p)).size, 0);
  await context.close();
  return { shift, height, previews: previews.length, bytes };
}

(async () => {
  const theme = Buffer.concat(['header.htm', 'footer.htm'].map((f) => fs.readFileSync(path.join(themeFolder, f))));
  console.log(`theme: ${zlib.gzipSync(theme, { level: 9 }).length} bytes after gzip -9`);
  const { work, galleryDir } = makeLargeGallery(galerieCli, 300);
  const server = await serveFolder(galleryDir);
  const browser = await launchChromium();
  try {
    const html = fs.readFileSync(path.join(galleryDir, 'index.htm'));
    console.log(`300-photograph page: ${html.length} bytes, ${zlib.gzipSync(html).length} after gzip`);
    for (const screen of screens) {
      const m = await measure(browser, `http://127.0.0.1:${server.address().port}/`, galleryDir, screen.options);
      console.log(`${screen.name}: layout shift ${m.shift.toFixed(3)}, ${m.previews} previews ` +
        `(${Math.round(m.bytes / 1000)} kB) before the first scroll, page ${m.height} px tall`);
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
})();
