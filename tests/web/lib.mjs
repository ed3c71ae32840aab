// lib.mjs: what the browser tests share: a headless Chromium of their own, the site of a
// course, scripted keys typed as real key presses, and the kit's own run to compare with.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';

export const source = process.env.LECTERN_SOURCE_DIR;
export const build = process.env.LECTERN_BUILD_DIR;
export const kit = join(build, 'lectern-kit');
export const work = join(build, 'web-tests');
mkdirSync(work, { recursive: true });
const puppeteer = createRequire(join(source, 'web/'))('puppeteer-core');

// Serves files over HTTP on a free port of 127.0.0.1: `fileOf(path)` names the file for a
// request's path, `types` its Content-Type by suffix (others are application/octet-stream),
// and a file that cannot be read is 404. Returns the server, listening; its address is
// http://127.0.0.1:PORT.
export async function serveFiles(fileOf, types) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = fileOf(path);
    try {
      const body = readFileSync(file);
      response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
      response.end(body);
    } catch (e) {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return server;
}

// Starts a browser with an empty profile; `use` gets it and it is closed whatever happens.
export async function withBrowser(use) {
  const profile = mkdtempSync(join(tmpdir(), 'lectern-web-'));
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--window-size=1000,700'];
  if (process.getuid() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, userDataDir: profile, args,
    defaultViewport: { width: 1000, height: 700 },
  });
  try {
    return await use(browser);
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

// Writes the site of `course` into work/NAME and returns the address of its index.html.
export function makeSite(course, name, extra = []) {
  const site = join(work, name);
  rmSync(site, { recursive: true, force: true });
  execFileSync(kit, ['web', course, '--out', site, ...extra]);
  return 'file://' + join(site, 'index.html');
}

// Packs lesson sources (name -> text) with the demo's config.lsn into work/NAME.
export function makeCourse(name, lessons) {
  const dir = join(work, name);
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir);
  writeFileSync(join(dir, 'config.lsn'), readFileSync(join(source, 'courses/config.lsn')));
  const files = Object.entries(lessons).map(([lesson, text]) => {
    const file = join(dir, lesson + '.lesson');
    writeFileSync(file, text);
    return file;
  });
  execFileSync(kit, ['pack', '-o', dir, ...files]);
  for (const file of files) rmSync(file);
  return dir;
}

// The keys of a key script: [{code, wait}], wait in seconds before the key.
export function readKeys(path) {
  const text = readFileSync(path, 'latin1');
  const escapes = { n: 13, b: 8, d: 127, e: 27, t: 9, '\\': 92, '{': 123 };
  const keys = [];
  let wait = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '\n' || c === '\r') continue;
    let code = c.charCodeAt(0);
    if (c === '\\') {
      const e = text[++i];
      code = e === 'x' ? parseInt(text.substr(i + 1, 2), 16) : escapes[e];
      if (e === 'x') i += 2;
    } else if (c === '{') {
      const m = /^\{wait ([0-9.]+)\}/.exec(text.slice(i));
      wait += parseFloat(m[1]);
      i += m[0].length - 1;
      continue;
    }
    keys.push({ code, wait });
    wait = 0;
  }
  return keys;
}

// What `lectern-kit run` gives for the first `count` keys: {screen, cursor, status, message},
// the screen as the player stood when it wanted a key more, or at its end.
export function kitRun(course, keys, count) {
  const script = keys.slice(0, count).map((k) =>
    (k.wait ? `{wait ${k.wait}}` : '') + '\\x' + k.code.toString(16).padStart(2, '0')).join('');
  const dir = mkdtempSync(join(work, 'run-'));
  writeFileSync(join(dir, 'keys'), script);
  const run = spawnSync(kit, ['run', course, '--keys', join(dir, 'keys'), '--screen',
                              join(dir, 'screen')], { encoding: 'utf8' });
  const lines = readFileSync(join(dir, 'screen'), 'utf8').split('\n');
  rmSync(dir, { recursive: true });
  lines.pop();
  const cursor = lines.pop().split(' ').slice(1).map(Number);
  return { screen: lines, cursor, status: run.status, message: run.stdout };
}

// Opens `address` in a new page (emulating `device` when given, as page.emulate takes it);
// page.problems collects script errors and every error the console shows (a refused policy).
export async function open(browser, address, device = null) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  if (device) await page.emulate(device);
  await page.goto(address);
  page.problems = problems;
  return page;
}

// The page's screen, cursor and outcome.
export function state(page) {
  return page.evaluate(() => ({
    screen: window.lectern.screen(), cursor: window.lectern.cursor(),
    outcome: window.lectern.outcome(), waiting: window.lectern.waiting(),
  }));
}

// Waits until the player waits for a key ('key', or also 'timed' when `timed`) or has ended.
export async function settle(page, timed = true) {
  await page.waitForFunction((t) => window.lectern.outcome() !== null ||
    window.lectern.waiting() === 'key' || (t && window.lectern.waiting() === 'timed'),
  { polling: 10, timeout: 60000 }, timed);
  return state(page);
}

// Presses the key the way a learner would on a US keyboard.
export async function press(page, code) {
  const kb = page.keyboard;
  if (code === 13) return kb.press('Enter');
  if (code === 127) return kb.press('Backspace');
  if (code === 27) return kb.press('Escape');
  if (code >= 32 && code < 127) return kb.type(String.fromCharCode(code));
  if (code >= 1 && code <= 26) {  // Control and a letter: 8 is Control-H, 9 Control-I
    await kb.down('Control');
    await kb.press(String.fromCharCode(96 + code));
    return kb.up('Control');
  }
  throw new Error(`no key press types ${code}`);
}

// Types a script's key after its wait: a wait ends early once the player waits for a key
// with no time limit, as nothing can happen before a key then.
export async function typeKey(page, key) {
  const until = Date.now() + key.wait * 1000;
  while (Date.now() < until) {
    const s = await state(page);
    if (s.outcome !== null || s.waiting === 'key') break;
    await new Promise((r) => setTimeout(r, 20));
  }
  await press(page, key.code);
}

// Whether two screens hold the same rows, trailing blanks apart.
export function sameScreen(a, b) {
  const trim = (rows) => rows.map((r) => r.replace(/ +$/, '')).join('\n').replace(/\n+$/, '');
  return trim(a) === trim(b);
}

let failures = 0;
export function check(ok, what, detail) {
  if (ok) return;
  failures++;
  console.log('FAIL: ' + what + (detail === undefined ? '' : '\n' + detail));
}
export function finish() {
  if (failures) {
    console.log(`${failures} failed`);
    process.exit(1);
  }
  console.log('ok');
}
