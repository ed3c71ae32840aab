// web.mjs: the browser build's figures for bench/run.sh, in headless Chromium: page weight,
// first lesson screen beside a page with the widget alone (also on a phone with a 4x slower
// processor), CPU while waiting, key to echo, and the time Ctrl-C takes to end a play behind
// a 1 MB paste, behind keys typed in a long delay, and in a course that goes round on delays.
// Usage: node bench/web.mjs WORK KIT DEMO WAIT_KEY WAIT_D RUNS; prints table rows.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const [work, kit, demo, waitKey, waitD, runsText] = process.argv.slice(2);
const runs = Number(runsText);
const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const puppeteer = createRequire(join(root, 'web/'))('puppeteer-core');

const median = (v) => { const s = [...v].sort((a, b) => a - b); const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
const percentile = (v, p) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(v.length * p))];
const row = (...cells) => console.log(cells.join('|'));
const yes = (ok) => (ok ? 'yes' : 'NO');

// Packs lessons (name -> source) with the demo's config.lsn into WORK/NAME.
function course(name, lessons) {
  const dir = join(work, name);
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir);
  copyFileSync(join(demo, 'config.lsn'), join(dir, 'config.lsn'));
  const files = Object.entries(lessons).map(([lesson, text]) => {
    const file = join(dir, lesson + '.lesson');
    writeFileSync(file, text);
    return file;
  });
  execFileSync(kit, ['pack', '-o', dir, ...files]);
  for (const file of files) rmSync(file);
  return dir;
}

function site(course, name) {
  const out = join(work, name);
  rmSync(out, { recursive: true, force: true });
  execFileSync(kit, ['web', course, '--out', out]);
  return out;
}

// The widget alone: the same files of the widget, focused, one line written into it.
function blankSite(from) {
  const out = join(work, 'web-blank');
  rmSync(out, { recursive: true, force: true });
  mkdirSync(out);
  for (const f of ['xterm.js', 'xterm.css']) copyFileSync(join(from, f), join(out, f));
  writeFileSync(join(out, 'blank.js'), "'use strict';\nconst term = new Terminal({ cols: 80, " +
    "rows: 25 });\nterm.open(document.getElementById('screen'));\nterm.focus();\n" +
    "term.write('ready');\n");
  writeFileSync(join(out, 'index.html'), '<!DOCTYPE html><html><head><meta charset="utf-8">' +
    '<link rel="stylesheet" href="xterm.css"></head><body><div id="screen"></div>' +
    '<script src="xterm.js"></script><script src="blank.js"></script></body></html>');
  return out;
}

// Records, from navigation start, when the widget first shows text.
const firstText = () => {
  const look = () => {
    const rows = document.querySelector('.xterm-rows');
    if (rows && rows.textContent.trim() !== '') window.firstTextAt = performance.now();
    else requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
};

const profile = mkdtempSync(join(tmpdir(), 'lectern-bench-'));
const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync'];
if (process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true,
                                         userDataDir: profile, args });
const session = await browser.target().createCDPSession();
// The processor time of the pages' processes (the renderers; the browser's other processes
// serve every page alike), from the kernel's count of each thread's time on a processor.
const threadSeconds = (pid) => {
  let sum = 0;
  try {
    for (const task of readdirSync(`/proc/${pid}/task`)) {
      sum += Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
    }
  } catch (e) { /* a process that ended meanwhile */ }
  return sum / 1e9;
};
const cpuSeconds = async () => (await session.send('SystemInfo.getProcessInfo')).processInfo
  .filter((p) => p.type === 'renderer').reduce((sum, p) => sum + threadSeconds(p.id), 0);

try {
  const demoSite = site(demo, 'web-demo');
  const blank = blankSite(demoSite);

  // Page weight: every file the page fetched by its first screen, each gzip-compressed.
  const page = await browser.newPage();
  const fetched = new Set();
  page.on('request', (r) => fetched.add(fileURLToPath(r.url())));
  await page.goto('file://' + join(demoSite, 'index.html'));
  await page.waitForFunction(() => window.lectern && window.lectern.waiting() === 'key');
  let weight = 0;
  for (const f of fetched) weight += gzipSync(readFileSync(f), { level: 9 }).length;
  await page.close();
  row(8, `page weight by the first screen (${fetched.size} files), gzip`,
      `${(weight / 1024).toFixed(1)} KB`, '530 KB a PC emulator engine', (weight / 1024 / 530).toFixed(2),
      '<= 130 KB', yes(weight <= 130 * 1024));

  // First lesson screen beside the widget alone, from navigation start; on a desktop window,
  // and on a phone (390x844, three device pixels a CSS pixel, touch) with the processor
  // slowed 4x.
  const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
  for (const [label, device, slower, goal] of [['', null, 1, 300], [' (390x844, CPU 4x slower)', phone, 4, 800]]) {
    const shown = { ours: [], blank: [] };
    for (let k = 0; k < runs; k++) {
      for (const [what, dir] of [['ours', demoSite], ['blank', blank]]) {
        const p = await browser.newPage();
        if (device) await p.setViewport(device);
        if (slower > 1) await (await p.createCDPSession()).send('Emulation.setCPUThrottlingRate', { rate: slower });
        await p.evaluateOnNewDocument(firstText);
        await p.goto('file://' + join(dir, 'index.html'));
        await p.waitForFunction(() => window.firstTextAt !== undefined);
        shown[what].push(await p.evaluate(() => window.firstTextAt));
        await p.close();
      }
    }
    const ours = median(shown.ours), ref = median(shown.blank);
    const ratioGoal = device ? '' : ', <= 1.3x';
    row(8, `first lesson screen, from navigation start${label}`, `${ours.toFixed(1)} ms`,
        `${ref.toFixed(1)} ms the widget alone`, (ours / ref).toFixed(2), `<= ${goal} ms${ratioGoal}`,
        yes(ours <= goal && (device || ours <= 1.3 * ref)));
  }

  // CPU of the page's process over 2 s: waiting for a key, in a 2 s delay, and the
  // widget alone doing nothing.
  const cpu = async (address, ready, seconds) => {
    const p = await browser.newPage();
    await p.goto(address);
    await p.waitForFunction(ready);
    await new Promise((r) => setTimeout(r, 100));
    const before = await cpuSeconds();
    const start = Date.now();
    await new Promise((r) => setTimeout(r, seconds * 1000));
    const used = (await cpuSeconds()) - before;
    const wall = (Date.now() - start) / 1000;
    await p.close();
    return (100 * used) / wall;
  };
  const idle = [], key = [], delay = [];
  const keySite = 'file://' + join(site(waitKey, 'web-wait-key'), 'index.html');
  const delaySite = 'file://' + join(site(waitD, 'web-wait-d'), 'index.html');
  for (let k = 0; k < Math.max(1, Math.min(runs, 3)); k++) {
    idle.push(await cpu('file://' + join(blank, 'index.html'),
                        () => document.querySelector('.xterm-rows'), 2));
    key.push(await cpu(keySite, () => window.lectern.waiting() === 'key', 2));
    delay.push(await cpu(delaySite, () => /Waiting/.test(window.lectern.screen().join('')), 1.5));
  }
  const still = median(idle);
  for (const [label, v] of [['key wait', key], ['2 s "d"', delay]]) {
    const m = median(v);
    row(8, `page in a ${label}: CPU / wall`, `${m.toFixed(2)}%`,
        `${still.toFixed(2)}% the widget alone`, (m / still).toFixed(2), '<= 1% CPU', yes(m <= 1));
  }

  // Key to echo: from the key's event to the echo in the widget's rows, typing into an
  // answer and rubbing it out again.
  const p = await browser.newPage();
  await p.goto(keySite);
  await p.waitForFunction(() => window.lectern.waiting() === 'key');
  await p.evaluate(() => {
    window.echoes = [];
    let pressed = null;
    document.addEventListener('keydown', (e) => { pressed = e.timeStamp; }, true);
    new MutationObserver(() => {
      if (pressed !== null) window.echoes.push(performance.now() - pressed);
      pressed = null;
    }).observe(document.querySelector('.xterm-rows'), { subtree: true, childList: true, characterData: true });
  });
  for (let round = 0; round < 4; round++) {
    for (const k of [...Array(40).fill('a'), ...Array(40).fill('Backspace')]) {
      const n = await p.evaluate(() => window.echoes.length);
      await p.keyboard.press(k);
      await p.waitForFunction((m) => window.echoes.length > m, { polling: 'mutation' }, n);
    }
  }
  const echoes = await p.evaluate(() => window.echoes);
  await p.close();
  row(8, `key to echo, ${echoes.length} keys: median`, `${median(echoes).toFixed(1)} ms`, '-', '-',
      '-', '-');
  row(8, `key to echo, ${echoes.length} keys: 99th percentile`,
      `${percentile(echoes, 0.99).toFixed(1)} ms`, '-', '-', '-', '-');

  // Ctrl-C from its key press to the end of the play, once the first row shows `ready`
  // and `before` has been done: behind a 1 MB paste into an answer, behind 64 keys typed
  // during a 20 s delay, and in a course that goes round on delays.
  const sixtyFour = async (q) => { for (let i = 0; i < 64; i++) await q.keyboard.type('k'); };
  const paste = (q) => q.evaluate(() => {
    const data = new DataTransfer();
    data.setData('text/plain', 'a'.repeat(1 << 20));
    document.querySelector('.xterm-helper-textarea').dispatchEvent(
      new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  });
  for (const [label, lessons, ready, before] of [
    ['behind a 1 MB paste', { first: 'Type.\n,sa "X" ga (5,0)\n,e\n' }, 'Type.', paste],
    ['behind 64 keys typed in a 20 s delay', { first: 'Wait.\n,d [1999]\n,e\n' }, 'Wait.', sixtyFour],
    ['in a course going round on delays', { first: ',n\nRound.\n,d [9]\n,g first\n' }, 'Round.', sixtyFour],
  ]) {
    const address = 'file://' + join(site(course('web-leave', lessons), 'web-leave-site'), 'index.html');
    const took = [];
    for (let k = 0; k < Math.max(1, Math.min(runs, 3)); k++) {
      const q = await browser.newPage();
      await q.goto(address);
      await q.waitForFunction((r) => window.lectern.screen()[0].startsWith(r), {}, ready);
      await before(q);
      const start = Date.now();
      await q.keyboard.down('Control');
      await q.keyboard.press('c');
      await q.keyboard.up('Control');
      await q.waitForFunction(() => window.lectern.outcome() !== null, { polling: 5 });
      took.push(Date.now() - start);
      await q.evaluate(() => localStorage.clear());  // no bookmark offered to the next run
      await q.close();
    }
    const m = median(took);
    row(8, `Ctrl-C ${label}: time to the end`, `${m.toFixed(0)} ms`, '-', '-', '< 1 s', yes(m < 1000));
  }
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
