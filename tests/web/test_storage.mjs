// test_storage.mjs: a browser that refuses the page its local storage (site data blocked)
// still plays the course: the first screen, a switch that would keep a bookmark, the
// screen reader switch and Ctrl-C all go on without it.
import { join } from 'node:path';
import * as t from './lib.mjs';

const course = join(t.build, 'courses/demo');
const address = t.makeSite(course, 'storage-site');
const keys = t.readKeys(join(t.source, 'courses/tests/tour.keys'));

await t.withBrowser(async (browser) => {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  // As a browser does when the page may keep no data: every use of the storage throws.
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'localStorage', {
      get() { throw new DOMException('access is denied for this document', 'SecurityError'); },
    });
  });
  await page.goto(address);
  const first = await t.settle(page);
  const want = t.kitRun(course, keys, 0);
  t.check(t.sameScreen(first.screen, want.screen), 'the title page shows',
          `page:\n${first.screen.join('\n')}\nkit:\n${want.screen.join('\n')}`);
  await t.typeKey(page, keys[0]);  // "y": a switch, whose bookmark cannot be kept
  const next = await t.settle(page, false);  // past the wait for a habitual Enter
  const wantNext = t.kitRun(course, keys, 1);
  t.check(t.sameScreen(next.screen, wantNext.screen), 'the switch plays on');
  await page.click('#reader');
  await page.focus('.xterm-helper-textarea');
  await t.press(page, 3);
  await page.waitForFunction(() => window.lectern.outcome() !== null, { timeout: 10000 });
  const end = await t.state(page);
  t.check(end.outcome.status === 130 && end.outcome.message === '\ninterrupted\n',
          'Ctrl-C ends the play', JSON.stringify(end.outcome));
  t.check(problems.length === 0, 'no script error', problems.join('\n'));
});
t.finish();
