// test_record.mjs: a plain site offers "Save my record" at the end of a play from the
// start, with the name the learner types, and lectern-kit verify replays that record to
// its outcome; a resumed play offers none (its first keys are not in the page).
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import * as t from './lib.mjs';

const course = join(t.build, 'courses/demo');
const address = t.makeSite(course, 'record-site');
const keys = t.readKeys(join(t.source, 'courses/tests/lyon.keys'));

await t.withBrowser(async (browser) => {
  const page = await t.open(browser, address);
  for (const key of keys) {
    if ((await t.settle(page)).outcome !== null) break;
    await t.typeKey(page, key);
  }
  const end = await t.settle(page);
  t.check(end.outcome && end.outcome.status === 0, 'the play ends', JSON.stringify(end.outcome));
  t.check(await page.evaluate(() => !document.getElementById('record').hidden &&
                              !document.getElementById('learner').closest('label').hidden),
          '"Save my record" is offered with a name to type');
  await page.type('#learner', 'Émile Zola');
  const record = await page.evaluate(() => window.lecternRecord.text());
  const file = join(t.work, 'record-plain.txt');
  writeFileSync(file, record || '');
  const verified = spawnSync(t.kit, ['verify', file, '--course', course], { encoding: 'utf8' });
  t.check(verified.status === 0 &&
          verified.stdout.includes(': Émile Zola: reaches its outcome: completed'),
          'the record verifies, with the typed name', verified.stdout + verified.stderr);
  const csv = spawnSync(t.kit, ['verify', file, '--course', course, '--csv'], { encoding: 'utf8' });
  t.check(csv.stdout.split('\n')[1].startsWith(file + ',Émile Zola,yes,'),
          'the table has the name as typed', csv.stdout);

  // Left at a switch and resumed: no record at the end.
  await page.goto(address);
  await t.settle(page);
  await t.typeKey(page, keys[0]);
  await t.settle(page, false);  // past the wait for a habitual Enter, at the switch
  await page.goto(address);
  await page.click('#resume');
  for (const key of keys.slice(1)) {
    if ((await t.settle(page)).outcome !== null) break;
    await t.typeKey(page, key);
  }
  const resumed = await t.settle(page);
  t.check(resumed.outcome && resumed.outcome.status === 0, 'the resumed play ends');
  t.check(await page.evaluate(() => window.lecternRecord.text() === null &&
                              (document.getElementById('record') || { hidden: true }).hidden),
          'a resumed play offers no record');
  t.check(page.problems.length === 0, 'page errors', page.problems.join('\n'));
});
t.finish();
