// test_resume.mjs: a play left after a lesson switch and resumed on the next visit goes on
// exactly as the play would have (every screen equal to the kit's run of the same keys);
// a course whose files changed since starts again; the offer names the lesson, and a site's
// folder keeps one bookmark whether its address names index.html or not.
import { cpSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join, normalize } from 'node:path';
import * as t from './lib.mjs';

const course = join(t.build, 'courses/demo');
const address = t.makeSite(course, 'resume-site');
// The tour with an Enter after every answer: each switch comes on a key typed, the waits
// for a habitual Enter after Y and the Nile too.
const keys = t.readKeys(join(t.source, 'courses/tests/tour-enter.keys'));
const bookmark = (page) => page.evaluate(() =>
  localStorage.getItem('lectern:' + location.pathname.replace(/\/index\.html$/, '/')));

function compare(got, k, where) {
  const want = t.kitRun(course, keys, k);
  t.check(t.sameScreen(got.screen, want.screen) && got.cursor.join() === want.cursor.join(),
          `${where} (before key ${k})`,
          `page ${got.cursor}:\n${got.screen.join('\n')}\nkit ${want.cursor}:\n${want.screen.join('\n')}`);
  return want;
}

// Types keys from `k` until `switches` more bookmarks were kept; returns the next key.
async function playUntilSwitches(page, k, switches) {
  let last = await bookmark(page);
  while (switches > 0 && k < keys.length) {
    await t.typeKey(page, keys[k++]);
    await t.settle(page);
    const now = await bookmark(page);
    if (now !== last) switches--;
    last = now;
  }
  return k;
}

await t.withBrowser(async (browser) => {
  const page = await t.open(browser, address);
  await t.settle(page);
  // Three switches: "y" and Enter go to the capitals, their last answer on to the rivers,
  // the Nile and Enter on to the continents, whose question has no time limit.
  let k = await playUntilSwitches(page, 0, 3);
  const left = await t.settle(page);
  t.check(k > 1 && left.outcome === null && left.waiting === 'key',
          'the play went on past three switches to a question', k);
  compare(left, k, 'the screen when the page is left');

  await page.goto(address);
  const offer = await page.evaluate(() => ({
    shown: !document.getElementById('bookmark').hidden, focused: document.activeElement.id,
  }));
  t.check(offer.shown && offer.focused === 'resume', 'Resume is offered, with the focus',
          JSON.stringify(offer));
  await page.keyboard.press('Enter');
  compare(await t.settle(page), k, 'the resumed screen');
  for (; k < keys.length; k++) {
    await t.typeKey(page, keys[k]);
    const got = await t.settle(page);
    if (got.waiting === 'key' || got.outcome !== null) compare(got, k + 1, 'after resuming');
  }
  const end = await t.settle(page);
  const want = t.kitRun(course, keys, keys.length);
  t.check(end.outcome && end.outcome.message === want.message && end.outcome.status === want.status,
          'the resumed play ends as the straight one', JSON.stringify(end.outcome));
  t.check((await bookmark(page)) === null, 'an ended play keeps no bookmark');

  // A bookmark of a course that has changed since is no use: the course starts again.
  await page.goto(address);
  await t.settle(page);
  await playUntilSwitches(page, 0, 1);
  t.check((await bookmark(page)) !== null, 'a switch keeps a bookmark');
  const changed = join(t.work, 'resume-changed');
  cpSync(course, changed, { recursive: true });
  writeFileSync(join(changed, 'extra.x'), '');
  t.makeSite(changed, 'resume-site');
  await page.goto(address);
  const fresh = await t.settle(page);
  t.check(await page.evaluate(() => document.getElementById('bookmark').hidden),
          'no Resume for a changed course');
  compare(fresh, 0, 'a changed course starts again');
  t.check(page.problems.length === 0, 'page errors', page.problems.join('\n'));
});

// Served over HTTP: a play left at /index.html is offered at /, naming its lesson.
const served = join(t.work, 'resume-served');
t.makeSite(course, 'resume-served');
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };
const server = createServer((req, res) => {
  const path = normalize(decodeURIComponent(req.url.split('?')[0])).replace(/^(\.\.[/\\])+/, '');
  const file = join(served, path.endsWith('/') ? path + 'index.html' : path);
  try {
    const body = readFileSync(file);
    res.writeHead(200, { 'content-type': types[file.slice(file.lastIndexOf('.'))] || 'application/octet-stream' });
    res.end(body);
  } catch (e) {
    res.writeHead(404);
    res.end();
  }
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const root = `http://127.0.0.1:${server.address().port}/`;
try {
  await t.withBrowser(async (browser) => {
    const page = await browser.newPage();
    await page.goto(root + 'index.html');
    await t.settle(page);
    await t.typeKey(page, keys[0]);  // "y": on to the capitals, a switch and its bookmark
    await t.settle(page, false);  // past the wait for a habitual Enter
    const where = await page.$eval('#where', (e) => e.textContent);
    t.check(/capitals/.test(where), 'the page shows the lesson the learner is at', where);
    // Start again, in the middle of a play: the course starts anew, its bookmark gone.
    await page.click('#anew');
    await page.waitForFunction(() => window.lectern.outcome() === null && window.lectern.waiting() === 'key');
    compare(await t.settle(page), 0, 'Start again starts the course anew');
    t.check((await bookmark(page)) === null, 'Start again forgets the bookmark');
    await t.typeKey(page, keys[0]);
    await t.settle(page, false);
    await page.goto(root);
    const offer = await page.evaluate(() => ({
      shown: !document.getElementById('bookmark').hidden,
      says: document.getElementById('left-at').textContent,
    }));
    t.check(offer.shown && /capitals/.test(offer.says),
            'the folder\'s address offers the bookmark of its index.html, naming the lesson', JSON.stringify(offer));
  });
} finally {
  server.close();
}
t.finish();
