// test_bookmark.mjs: local storage is input from outside: a bookmark edited there, with its
// checksum made right again, is refused once with a note, the course starts again, and it
// is never offered again.
import { join } from 'node:path';
import * as t from './lib.mjs';

const course = join(t.build, 'courses/demo');
const address = t.makeSite(course, 'bookmark-site');
const keys = t.readKeys(join(t.source, 'courses/tests/tour.keys'));
const stored = (page) => page.evaluate(() => localStorage.getItem('lectern:' + location.pathname.replace(/\/index\.html$/, '/')));

// FNV-1a over the bytes, as the player checks a bookmark.
function checksum(bytes) {
  let h = 2166136261;
  for (const b of bytes) h = Math.imul(h ^ b, 16777619) >>> 0;
  return h;
}

await t.withBrowser(async (browser) => {
  const page = await t.open(browser, address);
  await t.settle(page);
  await t.typeKey(page, keys[0]);  // "y": on to the capitals, a switch and its bookmark
  await t.settle(page, false);  // past the wait for a habitual Enter
  const kept = JSON.parse(await stored(page));
  const bytes = Buffer.from(kept.state, 'base64');
  // The fields open with the lesson's name: its length, then its letters, stored as they
  // are (the first items of the compression are literals). Another first letter names a
  // lesson the course does not hold.
  t.check(bytes[0] === 0x4c && (bytes[5] & 3) === 0 && bytes[7] === 'c'.charCodeAt(0),
          'the bookmark names the capitals lesson first', bytes.subarray(0, 12).toString('hex'));
  bytes[7] = 'z'.charCodeAt(0);
  bytes.writeUInt32LE(checksum(bytes.subarray(0, bytes.length - 4)), bytes.length - 4);
  const edited = JSON.stringify({ fingerprint: kept.fingerprint, state: bytes.toString('base64') });
  await page.evaluate((value) => localStorage.setItem('lectern:' + location.pathname.replace(/\/index\.html$/, '/'), value),
                      edited);

  await page.goto(address);
  t.check(await page.evaluate(() => !document.getElementById('bookmark').hidden),
          'the edited bookmark is offered, as the page cannot tell');
  await page.keyboard.press('Enter');
  const fresh = await t.settle(page);
  const want = t.kitRun(course, keys, 0);
  t.check(t.sameScreen(fresh.screen, want.screen), 'the course starts again',
          fresh.screen.join('\n'));
  t.check(await page.evaluate(() => !document.getElementById('note').hidden),
          'a note says the bookmark could not be used');
  t.check((await stored(page)) === null, 'the refused bookmark is removed from local storage');

  await page.goto(address);
  const again = await t.settle(page);
  t.check(await page.evaluate(() => document.getElementById('bookmark').hidden &&
                                    document.getElementById('note').hidden),
          'the next visit offers nothing and starts at once');
  t.check(t.sameScreen(again.screen, want.screen), 'the next visit plays from the start');
  t.check(page.problems.length === 0, 'page errors', page.problems.join('\n'));
});
t.finish();
