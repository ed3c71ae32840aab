// test_visible.mjs: only time the learner can see counts: a delay and a timed question
// stand still while the page is hidden and go on with the time left once it shows again;
// a tab the browser discarded comes back at its last bookmark without asking.
import * as t from './lib.mjs';

// The demo's calibration: a delay unit is 10.01 ms, a timeout period 0.45 s.
const course = t.makeCourse('visible', {
  first: ',n\nWait.\n,d [199]\nAsked.\n,ton [5] late\n,sa "X" ga (5,0)\n,e\n',
  late: ',n\nToo late.\n,g second\n',
  second: ',n\nSecond lesson.\n,sa "X" ga (5,0)\n,e\n',
});
const address = t.makeSite(course, 'visible-site');

// As the browser does when the tab goes to the background or comes back.
const show = (page, shown) => page.evaluate((s) => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => !s });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (s ? 'visible' : 'hidden') });
  document.dispatchEvent(new Event('visibilitychange'));
}, shown);
const rowsOf = (page) => page.evaluate(() => window.lectern.screen().join('\n'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

await t.withBrowser(async (browser) => {
  const page = await t.open(browser, address);
  await page.waitForFunction(() => /Wait/.test(window.lectern.screen().join('')), { timeout: 10000 });
  // The 2 s delay, hidden after 0.5 s for 3 s: it ends about 1.5 s after the page shows.
  await sleep(500);
  await show(page, false);
  await sleep(3000);
  t.check(!/Asked/.test(await rowsOf(page)), 'a hidden page\'s delay stands still');
  await show(page, true);
  const shownAt = Date.now();
  await page.waitForFunction(() => /Asked/.test(window.lectern.screen().join('')), { polling: 20, timeout: 10000 });
  const rest = Date.now() - shownAt;
  t.check(rest > 1000 && rest < 2500, 'the delay goes on with the time it had left', `${rest} ms`);
  // The 2.25 s timeout, hidden at once for 4 s: the question is still asked when it shows.
  await show(page, false);
  await sleep(4000);
  await show(page, true);
  t.check(/Asked/.test(await rowsOf(page)) && !/Too late/.test(await rowsOf(page)),
          'a hidden question\'s time stands still');
  const askedAt = Date.now();
  await page.waitForFunction(() => /Second/.test(window.lectern.screen().join('')), { polling: 20, timeout: 10000 });
  const left = Date.now() - askedAt;
  t.check(left > 1200 && left < 3500, 'the question times out after the visible time it had', `${left} ms`);
  t.check(page.problems.length === 0, 'page errors', page.problems.join('\n'));

  // The browser discarded the tab in the second lesson: it comes back there at once.
  const back = await browser.newPage();
  await back.evaluateOnNewDocument(() => Object.defineProperty(document, 'wasDiscarded', { get: () => true }));
  await back.goto(address);
  const resumed = await t.settle(back);
  t.check(/Second lesson/.test(resumed.screen.join('\n')) &&
          await back.evaluate(() => document.getElementById('bookmark').hidden),
          'a discarded tab resumes from its bookmark without asking', resumed.screen.join('\n'));
});
t.finish();
