// test_access.mjs: the screen reader switch, worked from the keyboard, puts the lesson text
// into the page's accessibility tree, and the switch is kept for the next visit; a
// screenshot of the title page (web-tests/title-page.png).
import { join } from 'node:path';
import * as t from './lib.mjs';

const address = t.makeSite(join(t.build, 'courses/demo'), 'access-site');

async function treeText(page) {
  const session = await page.createCDPSession();
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  await session.detach();
  return nodes.map((n) => (n.name && n.name.value) || '').join('\n');
}

await t.withBrowser(async (browser) => {
  const page = await t.open(browser, address);
  await t.settle(page);
  await page.screenshot({ path: join(t.work, 'title-page.png') });
  t.check(await page.evaluate(() => document.activeElement.closest('#screen') !== null),
          'the screen has the keyboard focus at the start');
  t.check(!/W O R L D/.test(await treeText(page)), 'without the switch the text is not read');
  // From the screen, Tab reaches the switch; Space turns it on.
  await page.keyboard.press('Tab');
  t.check(await page.evaluate(() => document.activeElement.id) === 'reader',
          'Tab reaches the screen reader switch');
  await page.keyboard.press('Space');
  await page.waitForFunction(() => document.querySelector('.xterm-accessibility-tree'));
  await new Promise((r) => setTimeout(r, 300));
  const text = await treeText(page);
  t.check(/W O R L D   G E O G R A P H Y/.test(text) && /Press Y to begin/.test(text),
          'the title page is in the accessibility tree', text.slice(0, 2000));
  await page.goto(address);
  t.check(await page.evaluate(() => document.getElementById('reader').checked),
          'the switch is kept for the next visit');
  t.check(page.problems.length === 0, 'page errors', page.problems.join('\n'));
});
t.finish();
