'use strict';
// Writes the README's pictures of the two page themes: a gallery of the test photographs
// (dates on) as the classic and the modern page on a desktop screen, and the modern page
// and its viewer on a phone. Not a test; scripts/readme-pictures.sh runs it, or by hand
// from the build's browser folder:
//
//   cd build/tests/browser && NODE_PATH=$PWD/node_modules \
//     node ../../../tests/browser/readme_screenshots.js ../../cli/galerie-cli ../../../doc

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serveFolder, launchChromium } = require('./gallery_fixture');

const [galerieCli, outDir, testData = '/work/shared/testdata'] = process.argv.slice(2);
const sources = [
  'camera-le/canon_eos_d60.jpg', 'camera-le/sony_cybershot_3.jpg', 'camera-le/samsung_gt-i9000_galaxy_s.jpg',
  'camera-le/fujifilm_finepix6800zoom.jpg', 'camera-le/olympus_c960.jpg', 'camera-be/casio_ex-s1.jpg',
  'camera-be/fujifilm_finepix40i.jpg', 'camera-be/canon_powershot_s330.jpg', 'camera-be/canon_eos_rebel_t3i.jpg',
  'decode/progressive_sony_dsc-p12.jpg', 'orientation/landscape_6.jpg',
].map((p) => path.join(testData, p));

// Desktop pictures are taken at half the pixels, which keeps the files small.
const shots = [
  { theme: 'classic', file: 'theme-classic-desktop.png', viewport: { width: 1280, height: 720 }, scale: 0.5 },
  { theme: 'modern', file: 'theme-modern-desktop.png', viewport: { width: 1280, height: 720 }, scale: 0.5 },
  { theme: 'modern', file: 'theme-modern-phone.png', viewport: { width: 390, height: 844 }, scale: 0.75, phone: true },
  { theme: 'modern', file: 'theme-modern-phone-viewer.png', viewport: { width: 390, height: 844 }, scale: 0.75,
    phone: true, open: 3 },
];

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'galerie-shots-'));
  const browser = await launchChromium();
  try {
    for (const theme of ['classic', 'modern']) {
      const title = theme === 'modern' ? ['--title', 'Ukázková galerie'] : [];
      execFileSync(galerieCli, ['-q', '--dates', '--theme', theme, ...title, '-o', path.join(work, theme), ...sources],
        { stdio: 'inherit' });
    }
    for (const shot of shots) {
      const server = await serveFolder(path.join(work, shot.theme));
      const context = await browser.newContext({ viewport: shot.viewport, deviceScaleFactor: shot.scale,
        isMobile: !!shot.phone, hasTouch: !!shot.phone });
      const page = await context.newPage();
      await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
      // Previews below the first row load lazily, after the load event.
      await page.waitForFunction(() => [...document.querySelectorAll('td img')].every((img) => img.complete));
      if (shot.open) {
        await page.locator('td a').nth(shot.open - 1).click();
        await page.waitForFunction(() => document.querySelector('dialog img').complete);
      }
      await page.screenshot({ path: path.join(outDir, shot.file) });
      await context.close();
      server.close();
    }
  } finally {
    await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
})();
