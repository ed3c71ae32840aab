// test_interrupt.mjs: Ctrl-C leaves the play as it does on a terminal ("interrupted" under
// the screen, which stays as it was), and the bookmark of the last switch is kept, so the
// next visit offers to resume; a course that never waits cannot freeze the page.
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
// A course that goes round its lessons without ever waiting keeps the page alive, and
// Ctrl-C still ends it.
const loop = t.makeCourse('loop', {
  first: ',n\nRound and round, waiting for nothing.\n,g second\n',
  second: ',g first\n',
});
await t.withBrowser(async (browser) => {
  const page = await t.open(browser, t.makeSite(loop, 'loop-site'));
  await page.waitForFunction(() => window.lectern.screen()[0].startsWith('Round'),
                             { timeout: 10000 });
  await t.press(page, 3);
  await page.waitForFunction(() => window.lectern.outcome() !== null, { timeout: 10000 });
  const end = await t.state(page);
  t.check(end.outcome.status === 130 && end.screen[0].startsWith('Round and round'),
          'a course that never waits is ended by Ctrl-C', JSON.stringify(end.outcome));
});
t.finish();
