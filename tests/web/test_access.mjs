// test_access.mjs: the screen reader switch, worked from the keyboard, gives the focus back
// to the screen and from then on the page's own log tells, in reading order and each once,
// the lesson's lines, the questions, each answer as typed and the judgement, along a whole
// play of the demo, as Chromium's accessibility tree has them; the switch is kept for the
// next visit. A screenshot of the title page (web-tests/title-page.png).
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import * as t from './lib.mjs';

const course = join(t.build, 'courses/demo');
const address = t.makeSite(course, 'access-site');
const keys = t.readKeys(join(t.source, 'courses/tests/tour.keys'));

// The lines of the page's log, as the accessibility tree holds them, and all text outside it.
async function tree(page) {
  const session = await page.createCDPSession();
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  await session.detach();
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const log = nodes.find((n) => n.role && n.role.value === 'log');
  const lines = [];
  const inLog = new Set();
  const walk = (n) => {
    inLog.add(n.nodeId);
    if (n.role && n.role.value === 'StaticText' && n.name) lines.push(n.name.value);
    else if (n.role && n.role.value === 'StaticText') lines.push('');
    for (const id of n.childIds || []) if (byId.has(id)) walk(byId.get(id));
  };
  if (log) walk(log);
  const outside = nodes.filter((n) => !inLog.has(n.nodeId));
  return { lines, outside: outside.map((n) => (n.name && n.name.value) || '').join('\n') };
}

await t.withBrowser(async (browser) => {
  const page = await t.open(browser, address);
  const first = await t.settle(page);
  await page.screenshot({ path: join(t.work, 'title-page.png') });
  t.check(await page.evaluate(() => document.activeElement.closest('#screen') !== null),
          'the screen has the keyboard focus at the start');
  // The tree gives text as a screen reader reads it, its runs of blanks as one.
  const title = first.screen.filter((r) => r.trim() !== '').map((r) => r.trim().replace(/ +/g, ' '));
  t.check((await tree(page)).lines.length === 0, 'without the switch nothing is told');
  // From the screen, Tab reaches the switch past Leave and Start again; Space turns it on.
  const reached = [];
  for (let i = 0; i < 4 && reached[reached.length - 1] !== 'reader'; i++) {
    await page.keyboard.press('Tab');
    reached.push(await page.evaluate(() => document.activeElement.id));
  }
  t.check(reached.join() === 'leave,anew,reader', 'Tab reaches Leave, Start again, the switch', reached.join());
  await page.keyboard.press('Space');
  t.check(await page.evaluate(() => document.activeElement.closest('#screen') !== null),
          'the switch gives the focus back to the screen');
  await new Promise((r) => setTimeout(r, 200));
  t.check(JSON.stringify((await tree(page)).lines) === JSON.stringify(title),
          'the title page is told line by line', JSON.stringify((await tree(page)).lines));

  // The whole tour, a key at a time as a learner types.
  for (const key of keys) {
    await t.typeKey(page, key);
    await t.settle(page);
  }
  await page.waitForFunction(() => window.lectern.outcome() !== null, { timeout: 60000 });
  const { lines } = await tree(page);
  writeFileSync(join(t.work, 'access-log.txt'), lines.join('\n') + '\n');
  // The script's answers that Enter ends (each line of it types what one screen asks).
  const answers = readFileSync(join(t.source, 'courses/tests/tour.keys'), 'latin1').split('\n')
    .flatMap((line) => line.split('\\n').slice(0, -1)).map((a) => a.replace(/.\\b/g, ''));
  const typed = lines.filter((l) => l.startsWith('You typed: ')).map((l) => l.slice(11));
  t.check(JSON.stringify(typed) === JSON.stringify(answers), 'each answer is told once, as typed',
          JSON.stringify([typed, answers]));
  const at = (text, from = 0) => lines.findIndex((l, i) => i >= from && l === text);
  const london = at('You typed: london'), paris = at('You typed: paris');
  t.check(london >= 0 && paris > london && lines.slice(london + 1, paris).some((l) => /hint/i.test(l)),
          'a wrong answer is followed by its hint, before the next answer', lines.slice(london, paris + 2).join('\n'));
  t.check(lines.slice(paris + 1, paris + 3).some((l) => /Paris/.test(l)), 'the right answer is judged after it',
          lines.slice(paris, paris + 3).join('\n'));
  const end = await t.state(page);
  t.check(lines[lines.length - 1] === end.outcome.message.trim(), 'the closing message is told last',
          lines.slice(-3).join('\n'));
  const lastRows = end.screen.filter((r) => r.trim() !== '').map((r) => r.trim().replace(/ +/g, ' '));
  // A typed answer's row ("> atlantic ocean") is told once, as what the learner typed.
  const told = (r) => lines.includes(r) || lines.some((l) => r.endsWith(l)) ||
      (r.startsWith('> ') && lines.some((l) => l.toLowerCase() === ('you typed: ' + r.slice(2)).toLowerCase()));
  t.check(lastRows.every(told),
          'the last screen is told', JSON.stringify(lastRows));
  // Nothing told twice over: no line follows itself, and the title page is told once.
  t.check(lines.every((l, i) => i === 0 || l !== lines[i - 1]), 'no line is told twice in a row',
          lines.join('\n'));
  t.check(title.every((r) => lines.filter((l) => l === r).length === 1), 'the title page is told once');
  t.check(!/W O R L D/.test((await tree(page)).outside),
          'the drawn screen itself is not read besides the log');

  await page.goto(address);
  t.check(await page.evaluate(() => document.getElementById('reader').checked),
          'the switch is kept for the next visit');
  t.check(page.problems.length === 0, 'page errors', page.problems.join('\n'));
});
t.finish();
