// test_french.mjs: the French demo (a course in windows-1252) in the browser: the page is in
// French, its letters show as themselves, and accented keys typed as real key events and
// through a composition (a dead key, an input method) are judged as the course's letters; a
// play left after a switch resumes on the next visit with its accents on the screen.
import { join } from 'node:path';
import * as t from './lib.mjs';

const address = t.makeSite(join(t.build, 'courses/demo-fr'), 'french-site');

// A key that a French keyboard has: a key press that types `letter` (keydown, keyup).
async function pressLetter(session, letter) {
  await session.send('Input.dispatchKeyEvent',
                     { type: 'keyDown', key: letter, text: letter, unmodifiedText: letter });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: letter });
}
// A letter made by a composition: its base first, then the composed letter committed.
async function compose(session, base, letter) {
  await session.send('Input.imeSetComposition',
                     { text: base, selectionStart: 1, selectionEnd: 1 });
  await session.send('Input.insertText', { text: letter });
}

const screenHas = async (page, text) => (await t.state(page)).screen.some((r) => r.includes(text));

await t.withBrowser(async (browser) => {
  const page = await t.open(browser, address);
  t.check(await page.evaluate(() => document.documentElement.lang) === 'fr',
          'the page says it is in French');
  let s = await t.settle(page);
  t.check(s.screen.some((r) => r.includes('G É O G R A P H I E   D U   M O N D E')),
          'the title shows its É', s.screen.join('\n'));
  const session = await page.createCDPSession();
  await page.keyboard.type('O');
  await t.settle(page, false);  // past the wait for a habitual Enter
  await page.keyboard.type('bogot');
  await pressLetter(session, 'á');
  await page.keyboard.press('Enter');
  s = await t.settle(page);
  // Judged right: the next question stands below the answer.
  t.check(s.screen[4] === '  > bogotá' && await screenHas(page, 'Et la capitale du Brésil ?'),
          'á typed as a key press', s.screen.join('\n'));
  await page.keyboard.type('bras');
  await compose(session, 'i', 'í');
  // The widget takes a composition's letter once the event is over, as a person's next key
  // would come: the next keys wait for its echo.
  await page.waitForFunction(() => window.lectern.screen().some((r) => r.includes('> brasí')),
                             { timeout: 10000 });
  await page.keyboard.type('lia');
  await page.keyboard.press('Enter');
  s = await t.settle(page);
  t.check(s.screen[0] === 'Leçon 2 sur 2 : les fleuves', 'í typed through a composition',
          s.screen.join('\n'));
  await page.keyboard.type('s');
  await pressLetter(session, 'ł');  // not in the course's set: no key
  await pressLetter(session, 'é');
  await page.keyboard.type('ville');
  s = await t.settle(page);
  t.check(await screenHas(page, '  > séville'), 'the answer echoed as typed', s.screen.join('\n'));
  t.check(s.outcome !== null && s.outcome.status === 0, 'the course ends', JSON.stringify(s.outcome));

  // Anew, on to the rivers; the page left there and resumed shows the screen it left.
  await page.goto(address);
  await t.settle(page);
  await page.keyboard.type('O');
  await t.settle(page, false);  // past the wait for a habitual Enter
  for (const answer of ['bogot', 'bras']) {
    await page.keyboard.type(answer);
    await pressLetter(session, answer === 'bogot' ? 'á' : 'í');
    if (answer === 'bras') await page.keyboard.type('lia');
    await page.keyboard.press('Enter');
    await t.settle(page);
  }
  const left = await t.settle(page);
  t.check(left.screen[0] === 'Leçon 2 sur 2 : les fleuves' && left.outcome === null,
          'left at the rivers', left.screen.join('\n'));
  await page.goto(address);
  const offered = await page.evaluate(() => !document.getElementById('bookmark').hidden);
  t.check(offered, 'Resume is offered');
  await page.keyboard.press('Enter');
  const back = await t.settle(page);
  t.check(t.sameScreen(back.screen, left.screen) && back.cursor.join() === left.cursor.join(),
          'the resumed screen is the one left, accents and all',
          `left:\n${left.screen.join('\n')}\nresumed:\n${back.screen.join('\n')}`);
  t.check(back.screen[0] === 'Leçon 2 sur 2 : les fleuves', 'its ç shows', back.screen[0]);
  const resumedSession = await page.createCDPSession();
  await page.keyboard.type('s');
  await pressLetter(resumedSession, 'é');
  await page.keyboard.type('ville');
  s = await t.settle(page);
  t.check(await screenHas(page, '  > séville'), 'an accented answer after resuming',
          s.screen.join('\n'));
  t.check(s.outcome !== null && s.outcome.status === 0, 'the resumed course ends',
          JSON.stringify(s.outcome));
  t.check(page.problems.length === 0, 'page errors', page.problems.join('\n'));
});
t.finish();
