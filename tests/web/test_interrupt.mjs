// test_interrupt.mjs: Ctrl-C leaves the play as it does on a terminal ("interrupted" under
// the screen, which stays as it was), and the bookmark of the last switch is kept, so the
// next visit offers to resume; a course that never waits cannot freeze the page; a 1 MB
// paste freezes nothing, and Ctrl-C behind it, behind keys typed during a long delay, or in
// a course that goes round on delays ends the play within a second.
import { join } from 'node:path';
import * as t from './lib.mjs';

const course = join(t.build, 'courses/demo');
const address = t.makeSite(course, 'interrupt-site');
const keys = t.readKeys(join(t.source, 'courses/tests/tour.keys'));

await t.withBrowser(async (browser) => {
  const page = await t.open(browser, address);
  await t.settle(page);
  // A script that comes after the page's own (a platform's) hears the play's events.
  await page.evaluate(() => {
    window.heard = [];
    for (const e of ['start', 'lesson', 'bookmark', 'outcome']) {
      window.lectern.on(e, (a, b) => window.heard.push(e === 'bookmark' ? [e, a.length > 0] : [e, a, b]));
    }
  });
  await t.typeKey(page, keys[0]);  // "y": on to the capitals, a switch and its bookmark
  const before = await t.settle(page, false);  // past the wait for a habitual Enter
  await t.press(page, 3);
  await page.waitForFunction(() => window.lectern.outcome() !== null, { timeout: 10000 });
  const after = await t.state(page);
  t.check(after.outcome.status === 130 && after.outcome.message === '\ninterrupted\n',
          'Ctrl-C ends the play with "interrupted"', JSON.stringify(after.outcome));
  t.check(t.sameScreen(after.screen, before.screen), 'the screen stays as it was');
  const heard = JSON.stringify(await page.evaluate(() => window.heard));
  t.check(heard === JSON.stringify([['start', { resumed: false, lesson: null }, null],
    ['lesson', 'capitals', null], ['bookmark', true], ['outcome', 130, '\ninterrupted\n']]),
  'a later script hears the start, the lesson, its bookmark and the outcome', heard);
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

// Ctrl-C after `before` (keys typed ahead, or a paste) in the play of `lessons`, once the
// first row shows `ready`: the time from the Ctrl-C key to the end, in ms.
async function timeToLeave(name, lessons, ready, before) {
  const site = t.makeSite(t.makeCourse(name, lessons), name + '-site');
  return t.withBrowser(async (browser) => {
    const page = await t.open(browser, site);
    await page.waitForFunction((r) => window.lectern.screen()[0].startsWith(r), { timeout: 10000 }, ready);
    await before(page);
    const start = Date.now();
    await t.press(page, 3);
    await page.waitForFunction(() => window.lectern.outcome() !== null, { polling: 10, timeout: 60000 });
    const took = Date.now() - start;
    const end = await t.state(page);
    t.check(end.outcome.status === 130, `${name}: Ctrl-C ends the play`, JSON.stringify(end.outcome));
    t.check(page.problems.length === 0, `${name}: page errors`, page.problems.join('\n'));
    return took;
  });
}
const sixtyFour = async (page) => { for (let i = 0; i < 64; i++) await page.keyboard.type('k'); };
const paste = async (page) => {
  const took = await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData('text/plain', 'a'.repeat(1 << 20));
    const start = performance.now();
    document.querySelector('.xterm-helper-textarea').dispatchEvent(
      new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    return performance.now() - start;
  });
  t.check(took < 1000, 'a 1 MB paste is taken within a second', took);
  await page.waitForFunction(() => window.lectern.screen()[5].startsWith('a'), { timeout: 10000 });
};
const cases = [
  ['paste', { first: 'Type.\n,sa "X" ga (5,0)\n,e\n' }, 'Type.', paste],
  ['typed-ahead', { first: 'Wait.\n,d [1999]\n,e\n' }, 'Wait.', sixtyFour],
  ['delay-loop', { first: ',n\nRound.\n,d [9]\n,g first\n' }, 'Round.', sixtyFour],
];
for (const [name, lessons, ready, before] of cases) {
  const took = await timeToLeave(name, lessons, ready, before);
  t.check(took < 1000, `${name}: Ctrl-C ends the play within a second`, `${took} ms`);
}
t.finish();
