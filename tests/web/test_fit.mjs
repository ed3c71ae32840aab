// test_fit.mjs: the page on a phone held upright (390x844) and sideways (844x390): at the
// first screen, at a question, at the resume offer and at the closing message every control
// lies in the window without scrolling and the screen's 80 columns show; the resume offer
// shows without the screen's blank area and with one Start again; the closing message never
// runs under its button, a long one neither. Screenshots in web-tests/fit-NAME.png.
import { join } from 'node:path';
import * as t from './lib.mjs';

const course = join(t.build, 'courses/demo');
const address = t.makeSite(course, 'fit-site');
const phone = { isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
const devices = [
  { name: 'upright', viewport: { width: 390, height: 844, ...phone } },
  { name: 'sideways', viewport: { width: 844, height: 390, isLandscape: true, ...phone } },
];

// What of the page lies outside the window as it stands (the page not scrolled): each shown
// control, the screen's columns, and whether the closing message meets its button.
const layout = () => {
  const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
  const out = [];
  const inside = (r) => r.left >= -0.5 && r.top >= -0.5 && r.right <= innerWidth + 0.5 &&
    r.bottom <= innerHeight + 0.5;
  for (const e of document.querySelectorAll('button, input, label, #message')) {
    if (shown(e) && !inside(e.getBoundingClientRect())) out.push(e.id || e.textContent);
  }
  const screen = document.querySelector('.xterm-screen');
  const view = document.getElementById('view');
  const columns = shown(view) ? (() => {
    const s = screen.getBoundingClientRect(), v = view.getBoundingClientRect();
    return s.left >= v.left - 0.5 && s.right <= v.right + 0.5 && inside(s);
  })() : null;
  const message = document.getElementById('message'), again = document.getElementById('again');
  let overlap = null;
  if (shown(message) && shown(again)) {
    const a = message.getBoundingClientRect(), b = again.getBoundingClientRect();
    overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  }
  const startAgain = [...document.querySelectorAll('#restart, #anew')].filter(shown).length;
  return { out, columns, overlap, startAgain, scrollY, viewShown: shown(view),
           font: parseFloat(getComputedStyle(document.querySelector('.xterm-rows')).fontSize) };
};

function inView(g, where) {
  t.check(g.out.length === 0 && g.scrollY === 0, `${where}: every control in view without scrolling`,
          JSON.stringify(g));
}

await t.withBrowser(async (browser) => {
  for (const device of devices) {
    const name = device.name;
    const page = await t.open(browser, address, { viewport: device.viewport, userAgent: await browser.userAgent() });
    await t.settle(page);
    let g = await page.evaluate(layout);
    inView(g, `${name}, the first screen`);
    t.check(g.columns === true, `${name}: the 80 columns in view`, JSON.stringify(g));
    await page.screenshot({ path: join(t.work, `fit-${name}.png`) });

    // The first switch keeps a bookmark; the page loaded again offers to resume it.
    await t.press(page, 'y'.charCodeAt(0));
    await t.settle(page, false);  // past the wait for a habitual Enter
    inView(await page.evaluate(layout), `${name}, at a question`);
    await page.reload();
    await page.waitForFunction(() => !document.getElementById('bookmark').hidden, { timeout: 30000 });
    g = await page.evaluate(layout);
    inView(g, `${name}, the resume offer`);
    t.check(!g.viewShown && g.startAgain === 1, `${name}: the offer without the blank screen, one Start again`,
            JSON.stringify(g));
    await page.screenshot({ path: join(t.work, `fit-${name}-offer.png`) });

    // Started again and left with N: the closing message and its button.
    await page.click('#restart');
    await t.settle(page);
    await t.press(page, 'n'.charCodeAt(0));
    await page.waitForFunction(() => !document.getElementById('closing').hidden, { timeout: 30000 });
    g = await page.evaluate(layout);
    inView(g, `${name}, the closing message`);
    t.check(g.overlap === false, `${name}: the closing message clear of its button`, JSON.stringify(g));
    await page.screenshot({ path: join(t.work, `fit-${name}-closing.png`) });
    // A message of one long word and of many lines wraps within the page, above the button.
    for (const text of ['x'.repeat(400), 'a line\n'.repeat(6)]) {
      await page.evaluate((m) => { document.getElementById('message').textContent = m; }, text);
      await new Promise((r) => setTimeout(r, 100));
      g = await page.evaluate(layout);
      t.check(g.overlap === false, `${name}: a long closing message clear of its button`, JSON.stringify(g));
    }
    t.check(page.problems.length === 0, `${name}: page errors`, page.problems.join('\n'));
    await page.evaluate(() => localStorage.clear());  // the next device starts afresh
    await page.close();
  }
});
t.finish();
