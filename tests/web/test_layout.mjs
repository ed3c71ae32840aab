// test_layout.mjs: the page in a desktop window, at 200% zoom, on a phone held upright and
// sideways (touch, 4x slower processor) and inside a platform's frame: every one of the 80
// columns lies in view or within reach of scrolling, the font is readable or all 80 columns
// show (and a phone is asked to turn), a tap gives the soft keyboard's input the focus, typing as phone keyboards
// send it (compositions that grow and shrink, Enter inside one) and the on-screen keys play
// as a keyboard does, selected text is copied by Ctrl-C and the play goes on, no console
// error. Screenshots in web-tests/layout-NAME.png.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import * as t from './lib.mjs';

const course = join(t.build, 'courses/demo');
const address = t.makeSite(course, 'layout-site');
// 200% zoom on a 1280x800 window is a viewport of 640x400 CSS px at two device px each.
const devices = [
  { name: 'desktop', viewport: { width: 1280, height: 800, deviceScaleFactor: 1 } },
  { name: 'zoom200', viewport: { width: 640, height: 400, deviceScaleFactor: 2 } },
  { name: 'phone', touch: true, viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true } },
  { name: 'phone-landscape', touch: true, viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true } },
];

// Where the screen lies: the columns that neither show nor can be scrolled to, the font,
// whether the turn notice shows and whether the cursor's column is in view.
const geometry = () => {
  const box = document.querySelector('.xterm-screen').getBoundingClientRect();
  const view = document.getElementById('view');
  const v = view.getBoundingClientRect();
  const scrolls = getComputedStyle(view).overflowX === 'auto';
  const left = box.left - v.left + view.scrollLeft;
  const cw = box.width / 80;
  const lost = [], hidden = [];
  for (let c = 0; c < 80; c++) {
    const x0 = left + c * cw, x1 = x0 + cw;
    const inside = x0 >= -0.5 && x1 <= (scrolls ? view.scrollWidth : view.clientWidth) + 0.5;
    if (!inside) lost.push(c);
    if (x0 - view.scrollLeft < -0.5 || x1 - view.scrollLeft > view.clientWidth + 0.5) hidden.push(c);
  }
  const col = window.lectern.cursor()[1];
  const cx = left + col * cw - view.scrollLeft;
  return {
    lost, hidden, phone: matchMedia('(pointer: coarse)').matches, viewInside: v.left >= -0.5 && v.right <= document.documentElement.clientWidth + 0.5,
    font: parseFloat(getComputedStyle(document.querySelector('.xterm-rows')).fontSize),
    turn: !document.getElementById('turn').hidden, cursorShown: cx >= -0.5 && cx + cw <= view.clientWidth + 0.5,
  };
};

function checkFit(g, where) {
  t.check(g.lost.length === 0 && g.viewInside, `${where}: every column can be reached`, JSON.stringify(g));
  // Below 12 px, every column in view (a smaller font rather than a hidden column), and
  // on a phone the notice to turn it.
  t.check(g.font >= 12 || (g.hidden.length === 0 && (g.turn || !g.phone)),
          `${where}: a readable font, or all 80 columns in view and on a phone the notice to turn it`, JSON.stringify(g));
  t.check(g.cursorShown, `${where}: the cursor's column is in view`, JSON.stringify(g));
}

function compare(got, keys, where) {
  const want = t.kitRun(course, keys, keys.length);
  t.check(t.sameScreen(got.screen, want.screen) && got.cursor.join() === want.cursor.join(),
          `${where}: the screen as lectern-kit run shows it`,
          `page ${got.cursor}:\n${got.screen.join('\n')}\nkit ${want.cursor}:\n${want.screen.join('\n')}`);
}
const codes = (text) => [...text].map((c) => ({ code: c.charCodeAt(0), wait: 0 }));

async function tapOn(page, selector) {
  const r = await page.$eval(selector, (e) => { e.scrollIntoView({ block: 'nearest' }); const b = e.getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2]; });
  await page.touchscreen.tap(r[0], r[1]);
}

// Types as phone keyboards do: letters inserted one by one (iOS), compositions that grow and
// shrink and are then committed (Android, its Backspace included), the on-screen keys.
async function touchPlay(page, session, name) {
  await tapOn(page, '.xterm-screen');
  t.check(await page.evaluate(() => document.activeElement.id) === 'typing',
          `${name}: a tap gives the soft keyboard's input the focus`);
  // A soft keyboard that leaves the top 150 px in view (the visual viewport shrinks, as a
  // phone's does): the cursor's row is scrolled above it.
  const row = await page.evaluate(() => {
    const real = window.visualViewport;
    Object.defineProperty(window, 'visualViewport', { configurable: true, value: { height: 150, offsetTop: 0 } });
    window.dispatchEvent(new Event('resize'));
    const box = document.querySelector('.xterm-screen').getBoundingClientRect();
    const h = box.height / window.lectern.screen().length;
    const top = box.top + window.lectern.cursor()[0] * h;
    Object.defineProperty(window, 'visualViewport', { configurable: true, value: real });
    window.dispatchEvent(new Event('resize'));
    return [top, top + h];
  });
  t.check(row[0] >= 0 && row[1] <= 150, `${name}: the answer row stays above the soft keyboard`, JSON.stringify(row));
  const keys = [];
  await session.send('Input.insertText', { text: 'y' });
  keys.push(...codes('y'));
  // Past the wait for a habitual Enter, to the first question.
  compare(await t.settle(page, false), keys, `${name}: a letter inserted`);
  for (const text of ['l', 'lo', 'lon', 'lonx', 'lon', 'lond', 'londo', 'london']) {
    await session.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
  }
  await session.send('Input.insertText', { text: 'london' });  // the composition committed
  // Typed once the first question shows: in the kit's run, after the wait for a habitual Enter.
  keys.push(...codes('lonx\x7fdon').map((k, i) => (i === 0 ? { ...k, wait: 5 } : k)));
  await tapOn(page, '#keys [data-key="13"]');
  keys.push(...codes('\r'));
  compare(await t.settle(page), keys, `${name}: a composition and the on-screen Enter`);
  t.check(await page.evaluate(() => document.activeElement.id) === 'typing',
          `${name}: the on-screen keys leave the focus in the input`);
  for (const c of 'parix') await session.send('Input.insertText', { text: c });
  await tapOn(page, '#keys [data-key="127"]');
  await session.send('Input.insertText', { text: 's' });
  // Enter as Android sends it inside a composition: a key of code 229, then the line break.
  await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', windowsVirtualKeyCode: 229, key: 'Unidentified' });
  await session.send('Input.insertText', { text: '\n' });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', windowsVirtualKeyCode: 229, key: 'Unidentified' });
  keys.push(...codes('parix\x7fs\r'));
  compare(await t.settle(page), keys, `${name}: the on-screen Backspace and Enter inside a composition`);
  const sizes = await page.$$eval('#keys button, #leave', (all) => all.map((b) => [b.offsetWidth, b.offsetHeight]));
  t.check(sizes.length === 4 && sizes.every(([w, h]) => w >= 44 && h >= 44), `${name}: four on-screen keys of 44 px at least`,
          JSON.stringify(sizes));
  t.check(/Leave/.test(await page.$eval('#hint', (e) => e.textContent)) &&
          !/Ctrl/.test(await page.$eval('#hint', (e) => e.textContent)), `${name}: the page names Leave, not Ctrl-C`);
  await tapOn(page, '#leave');
  await page.waitForFunction(() => window.lectern.outcome() !== null, { timeout: 10000 });
  t.check((await t.state(page)).outcome.status === 130, `${name}: Leave ends the play as Ctrl-C does`);
}

// Selects a stretch of the question's row with the mouse: Ctrl-C copies it and the play
// goes on; without a selection Ctrl-C leaves.
async function copyPlay(page, name) {
  await t.press(page, 'y'.charCodeAt(0));
  const before = await t.settle(page, false);
  await page.evaluate(() => {
    window.copied = null;
    document.addEventListener('copy', (e) => { window.copied = e.clipboardData.getData('text/plain'); });
  });
  const row = before.screen.findIndex((r) => r.trim() !== '');
  const box = await page.$eval('.xterm-screen', (e) => { const b = e.getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; });
  const rh = box[3] / before.screen.length, cw = box[2] / 80;
  const y = box[1] + (row + 0.5) * rh;
  await page.mouse.move(box[0] + 1, y);
  await page.mouse.down();
  await page.mouse.move(box[0] + 30 * cw, y, { steps: 5 });
  await page.mouse.up();
  await t.press(page, 3);
  await new Promise((r) => setTimeout(r, 300));
  const after = await t.state(page);
  const copied = await page.evaluate(() => window.copied);
  t.check(copied !== null && copied.length > 3 && before.screen[row].startsWith(copied.trim()),
          `${name}: Ctrl-C copies the selected text`, JSON.stringify([copied, before.screen[row]]));
  t.check(after.outcome === null && t.sameScreen(after.screen, before.screen), `${name}: and the play goes on`);
  await page.mouse.click(box[0] + 1, box[1] + box[3] - 2);  // a click takes the selection away
  await t.press(page, 3);
  await page.waitForFunction(() => window.lectern.outcome() !== null, { timeout: 10000 });
  t.check((await t.state(page)).outcome.status === 130, `${name}: without a selection Ctrl-C leaves`);
}

await t.withBrowser(async (browser) => {
  for (const device of devices) {
    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
    await page.emulate({ viewport: device.viewport, userAgent: await browser.userAgent() });
    const session = await page.createCDPSession();
    if (device.touch) await session.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await page.goto(address);
    await t.settle(page);
    checkFit(await page.evaluate(geometry), device.name);
    await page.screenshot({ path: join(t.work, `layout-${device.name}.png`) });
    if (device.touch) await touchPlay(page, session, device.name);
    else await copyPlay(page, device.name);
    t.check(problems.length === 0, `${device.name}: console errors`, problems.join('\n'));
    await page.evaluate(() => localStorage.clear());  // the next device starts afresh
    await session.detach();
    await page.close();
  }

  // Light and dark, as the system is set: the page's text and the screen's at 4.5:1 or more.
  const contrast = () => {
    const rgb = (c) => c.match(/[\d.]+/g).slice(0, 3).map(Number);
    const lum = (c) => {
      const [r, g, b] = rgb(c).map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const ratio = (a, b) => { const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
    const page = getComputedStyle(document.body).backgroundColor;
    const out = {};
    for (const sel of ['h1', '#where', '#hint', '#controls label', '#leave']) {
      const e = document.querySelector(sel);
      const bg = getComputedStyle(e).backgroundColor;
      out[sel] = ratio(getComputedStyle(e).color, /rgba\(0, 0, 0, 0\)/.test(bg) ? page : bg);
    }
    const rows = document.querySelector('.xterm-rows');
    out.screen = ratio(getComputedStyle(rows).color, getComputedStyle(document.querySelector('.xterm-viewport')).backgroundColor);
    return out;
  };
  for (const scheme of ['light', 'dark']) {
    const page = await browser.newPage();
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
    await page.goto(address);
    await t.settle(page);
    const ratios = await page.evaluate(contrast);
    t.check(Object.values(ratios).every((r) => r >= 4.5), `${scheme}: text contrast of 4.5:1 at least`,
            JSON.stringify(ratios));
    await page.screenshot({ path: join(t.work, `layout-${scheme}.png`) });
    await page.close();
  }

  // Inside a learning platform's frame the page fits the frame, not the window.
  const host = join(t.work, 'layout-site', 'frame.html');
  writeFileSync(host, '<!DOCTYPE html><html><body style="margin:0"><iframe src="index.html" ' +
    'style="width:600px;height:420px;border:0"></iframe></body></html>');
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto('file://' + host);
  const frame = page.frames().find((f) => f !== page.mainFrame());
  await frame.waitForFunction(() => window.lectern && window.lectern.waiting() === 'key', { timeout: 60000 });
  const g = await frame.evaluate(geometry);
  checkFit(g, 'a 600x420 frame');
  t.check(await frame.evaluate(() => document.querySelector('.xterm-screen').offsetWidth <= 600),
          'the screen is no wider than the frame');
  await page.screenshot({ path: join(t.work, 'layout-frame.png') });
  await page.close();
});
t.finish();
