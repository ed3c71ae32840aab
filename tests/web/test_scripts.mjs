// test_scripts.mjs: the demo course's key scripts typed into the page give, at every
// question that waits for a key and at the end, the screen and cursor of lectern-kit run;
// and a screenshot of the title page.
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import * as t from './lib.mjs';

const course = join(t.build, 'courses/demo');
const address = t.makeSite(course, 'demo-site', ['--title', 'World geography']);
const scripts = readdirSync(join(t.source, 'courses/tests')).filter((f) => f.endsWith('.keys'));

function compare(got, want, where) {
  t.check(t.sameScreen(got.screen, want.screen), `${where}: the screen`,
          `page:\n${got.screen.join('\n')}\nkit:\n${want.screen.join('\n')}`);
  t.check(got.cursor.join() === want.cursor.join(), `${where}: the cursor`,
          `page ${got.cursor}, kit ${want.cursor}`);
}

await t.withBrowser(async (browser) => {
  for (const name of scripts) {
    const keys = t.readKeys(join(t.source, 'courses/tests', name));
    const page = await t.open(browser, address);
    let compared = 0;
    for (let k = 0; k <= keys.length; k++) {
      const got = await t.settle(page);
      // The kit's run with no key more goes past a timed question (its time runs out), so
      // only questions without a time limit, and the end, are compared.
      if (got.waiting === 'key' || got.outcome !== null) {
        compare(got, t.kitRun(course, keys, k), `${name} before key ${k}`);
        compared++;
      }
      if (k === 0 && name === scripts[0]) {
        await page.screenshot({ path: join(t.work, 'title-page.png') });
      }
      if (got.outcome !== null || k === keys.length) break;
      await t.typeKey(page, keys[k]);
    }
    const end = await t.settle(page);
    const want = t.kitRun(course, keys, keys.length);
    t.check(end.outcome !== null && end.outcome.status === want.status &&
            end.outcome.message === want.message, `${name}: the closing message`,
            JSON.stringify([end.outcome, want.status, want.message]));
    t.check(compared > 0, `${name}: compared at no question`);
    t.check(page.problems.length === 0, `${name}: page errors`, page.problems.join('\n'));
    await page.close();
  }
});
t.finish();
