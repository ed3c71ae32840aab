// test_interrupt.mjs: Ctrl-C leaves the play as it does on a terminal ("interrupted" under
// the screen, which stays as it was), and the bookmark of the last switch is kept, so the
// next visit offers to resume.
import { join } from 'node:path';
import * as t from './lib.mjs';

const course = join(t.build, 'courses/demo');
const address = t.makeSite(course, 'interrupt-site');
const keys = t.readKeys(join(t.source, 'courses/tests/tour.keys'));

await t.withBrowser(async (browser) => {
  const page = await t.open(browser, address);
  await t.settle(page);
  await t.typeKey(page, keys[0]);  // "y": on to the capitals, a switch and its bookmark
  const before = await t.settle(page);
  await t.press(page, 3);
  await page.waitForFunction(() => window.lectern.outcome() !== null, { timeout: 10000 });
  const after = await t.state(page);
  t.check(after.outcome.status === 130 && after.outcome.message === '\ninterrupted\n',
          'Ctrl-C ends the play with "interrupted"', JSON.stringify(after.outcome));
  t.check(t.sameScreen(after.screen, before.screen), 'the screen stays as it was');
  await page.goto(address);
  const offered = await page.evaluate(() => !document.getElementById('bookmark').hidden);
  t.check(offered, 'the next visit offers to resume');
});
t.finish();
