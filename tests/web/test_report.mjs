// test_report.mjs: the class report's page in headless Chromium, at a desktop's and a
// phone's size in the light and the dark theme: no console error (the style passes the
// page's own Content-Security-Policy), no script, every chart's table holds the numbers of
// its CSV file and its chart the table's, nothing is wider than its column, every chart is
// named in the accessibility tree, and every colour stands at 4.5:1 against the page; printed,
// it is light and fits the paper. A screenshot of each (web-tests/report-*.png).
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import * as t from './lib.mjs';

const course = join(t.build, 'courses/demo');
const dir = join(t.work, 'report');
rmSync(dir, { recursive: true, force: true });
mkdirSync(join(dir, 'records'), { recursive: true });

// A record of the demo played with `keys`: its outcome is the one verify says the keys
// reach, taken from verify's own message about a record that claims another.
function record(file, name, keys) {
  const path = join(dir, 'records', file);
  const write = (status, message, matched, asked) => writeFileSync(path, Buffer.concat([
    Buffer.from(`lectern play record 1\ncourse ${fingerprint}\nname ${name}\nstatus ${status}\n` +
                `message ${message}\nscore ${matched} ${asked}\nkeys ${keys.length}\n`),
    keys, Buffer.from('\nend\n')]));
  write(255, 'none', 0, 0);
  const said = spawnSync(t.kit, ['verify', path, '--course', course], { encoding: 'latin1' }).stderr;
  const m = /its keys reach status (\d+), score \d+ \((\d+) of (\d+)\), message (.*)$/m.exec(said);
  if (!m) throw new Error(`no outcome for ${file}: ${said}`);
  write(m[1], m[4], m[2], m[3]);
}
let fingerprint = '0'.repeat(16);
writeFileSync(join(dir, 'probe'), `lectern play record 1\ncourse ${fingerprint}\nname x\nstatus 0\n` +
              'message x\nscore 0 0\nkeys 0\n\nend\n');
fingerprint = /this one ([0-9a-f]{16})/.exec(
  spawnSync(t.kit, ['verify', join(dir, 'probe'), '--course', course], { encoding: 'utf8' }).stderr)[1];

// The demo's key scripts, each learner's a little apart, and plays left at each lesson.
const scripts = readdirSync(join(t.source, 'courses/tests')).filter((f) => f.endsWith('.keys'));
let k = 0;
const names = ['Ada Lovelace', '=HYPERLINK("x")', '<b>Bold</b> & co', 'Zoé', 'Grace', 'Linus'];
for (const s of scripts) {
  const keys = readFileSync(join(t.source, 'courses/tests', s));
  for (let i = 0; i < 3; i++) {
    record(`${s}-${i}.record`, names[k++ % names.length], Buffer.concat([Buffer.from(`{wait ${i * 7 + 1}}`), keys]));
  }
  const lines = keys.toString('latin1').split('\n');
  for (let cut = 1; cut < lines.length - 1; cut++) {
    record(`${s}-stop${cut}.record`, `Stopper ${cut}`, Buffer.from(lines.slice(0, cut).join('\n') + '\n', 'latin1'));
  }
}
writeFileSync(join(dir, 'records', 'damaged.record'), 'lectern play record 1\ncourse 12');
const records = readdirSync(join(dir, 'records')).map((f) => join(dir, 'records', f));
const out = join(dir, 'out');
execFileSync(t.kit, ['report', ...records, '--course', course, '--out', out, '--json']);

// A CSV file as rows of fields (quoted fields may hold commas, quotes and line ends).
function csv(name) {
  const text = readFileSync(join(out, name), 'utf8');
  const rows = [];
  let row = [], field = '', quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { field += '"'; i++; }
      else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') { row.push(field); field = ''; }
    else if (c === '\n') { row.push(field); rows.push(row); row = []; field = ''; }
    else field += c;
  }
  const [head, ...body] = rows;
  return body.map((r) => Object.fromEntries(head.map((h, i) => [h, r[i]])));
}
const tables = {};
for (const f of ['questions.csv', 'answers.csv', 'learners.csv', 'lessons.csv']) tables[f] = csv(f);
t.check(tables['learners.csv'].length === records.length - 1, 'every record but the damaged one counts',
        tables['learners.csv'].length);
// report.json is JSON, and holds the numbers of the tables.
const json = JSON.parse(readFileSync(join(out, 'report.json'), 'utf8'));
t.check(json.learners.length === tables['learners.csv'].length && json.failed.length === 1 &&
        json.questions.map((q) => q.right_first).join() === tables['questions.csv'].map((q) => q['right first']).join(),
        'report.json holds the tables\' numbers', JSON.stringify(json).slice(0, 300));

// WCAG's contrast of two "rgb(r, g, b)" colours.
function contrast(a, b) {
  const lum = (s) => {
    const [r, g, bl] = s.match(/[\d.]+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

await t.withBrowser(async (browser) => {
  for (const [width, height] of [[1280, 800], [390, 844]]) {
    for (const scheme of ['light', 'dark']) {
      const what = `${width}x${height} ${scheme}`;
      const page = await browser.newPage();
      const problems = [];
      page.on('pageerror', (e) => problems.push(e.message));
      page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') problems.push(m.text()); });
      page.on('request', (r) => { if (!r.url().startsWith('file:')) problems.push('fetch ' + r.url()); });
      await page.setViewport({ width, height });
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
      await page.goto('file://' + join(out, 'index.html'));
      t.check(problems.length === 0, `${what}: no console error`, problems.join('\n'));

      const seen = await page.evaluate(() => {
        const text = (e) => e.textContent;
        const tablesOnPage = [...document.querySelectorAll('table[data-csv]')].map((tb) => ({
          id: tb.id, csv: tb.dataset.csv, lesson: tb.dataset.lesson, line: tb.dataset.line,
          heads: [...tb.querySelectorAll('thead th')].map(text),
          rows: [...tb.querySelectorAll('tbody tr')].map((r) => [...r.cells].map(text)),
        }));
        const charts = [...document.querySelectorAll('svg')].map((s) => ({
          id: s.id, title: s.querySelector('title').textContent,
          values: [...s.querySelectorAll('rect')].map((r) => Number(r.dataset.value)),
        }));
        const bins = [...document.querySelectorAll('table[id$="s-table"]:not([data-csv])')].map((tb) => ({
          id: tb.id, rows: [...tb.querySelectorAll('tbody tr')].map((r) => [...r.cells].map(text)),
        }));
        // Anything wider than its column: an element past the right edge of the page's
        // body, or a table's box wider than the box that holds it.
        const body = document.body.getBoundingClientRect();
        const wide = [...document.querySelectorAll('main *, header *')].filter((e) => {
          const r = e.getBoundingClientRect();
          return r.width > 0 && r.right > body.right + 0.5;
        }).map((e) => e.tagName + '#' + e.id + ' ' + e.getBoundingClientRect().right);
        const scrolls = [...document.querySelectorAll('.wide')].filter((w) => w.scrollWidth > w.clientWidth + 1)
          .map((w) => w.firstElementChild.id);
        const style = getComputedStyle(document.body);
        const colours = [...new Set([...document.querySelectorAll('rect, .key, p, td, th, svg text, .muted')]
          .map((e) => {
            const s = getComputedStyle(e);
            return e.tagName === 'rect' || e.tagName === 'text' ? s.fill : e.classList.contains('key') ? s.backgroundColor : s.color;
          }))];
        return {
          tablesOnPage, charts, bins, wide, scrolls, colours, background: style.backgroundColor,
          scripts: document.querySelectorAll('script').length,
          pageWidth: document.documentElement.scrollWidth, viewWidth: window.innerWidth,
          csp: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
        };
      });
      t.check(seen.scripts === 0, `${what}: no script`);
      t.check(/default-src 'none'/.test(seen.csp) && !/unsafe/.test(seen.csp), `${what}: a strict policy`, seen.csp);
      t.check(seen.pageWidth <= seen.viewWidth, `${what}: the page fits its width`, `${seen.pageWidth} > ${seen.viewWidth}`);
      t.check(seen.wide.length === 0, `${what}: nothing past its column`, seen.wide.slice(0, 5).join('\n'));
      t.check(seen.scrolls.length === 0, `${what}: no table wider than its column`, seen.scrolls.join(', '));
      for (const c of seen.colours) {
        t.check(contrast(c, seen.background) >= 4.5, `${what}: ${c} on ${seen.background} at 4.5:1`,
                contrast(c, seen.background).toFixed(2));
      }

      // Each table against its CSV file: every column it shows, row by row (a learners
      // table by its file, an answers table among its question's answers).
      for (const tb of seen.tablesOnPage) {
        let rows = tables[tb.csv];
        if (tb.lesson !== undefined) rows = rows.filter((r) => r.lesson === tb.lesson && r.line === tb.line);
        if (tb.csv === 'learners.csv') {
          const byFile = new Map(rows.map((r) => [r.file, r]));
          rows = tb.rows.map((r) => byFile.get(r[tb.heads.indexOf('file')]));
          t.check(tb.rows.length === tables['learners.csv'].length, `${what}: ${tb.id} holds every learner`);
        } else {
          t.check(tb.rows.length === Math.min(rows.length, 25), `${what}: ${tb.id} has the rows of ${tb.csv}`,
                  `${tb.rows.length} vs ${rows.length}`);
        }
        tb.rows.forEach((cells, i) => tb.heads.forEach((h, j) => {
          const want = h === 'order' || h === 'rank' ? String(i + 1) : rows[i] && rows[i][h];
          t.check(cells[j] === want.replace(/^'/, ''), `${what}: ${tb.id} row ${i + 1} ${h}`,
                  `${JSON.stringify(cells[j])} vs ${JSON.stringify(want)}`);
        }));
      }
      // Each chart against its table.
      const table = (id) => seen.tablesOnPage.find((x) => x.id === id) || seen.bins.find((x) => x.id === id);
      const col = (tb, h) => tb.rows.map((r) => Number(r[tb.heads.indexOf(h)]));
      const chart = (id) => seen.charts.find((c) => c.id === id).values;
      const q = table('questions-table');
      t.check(JSON.stringify(chart('questions-chart')) === JSON.stringify(
        q.rows.flatMap((_, i) => ['right first', 'right later', 'never', 'no answer'].map((h) => col(q, h)[i]))),
      `${what}: the questions chart draws its table`);
      const f = table('funnel-table');
      t.check(JSON.stringify(chart('funnel-chart')) === JSON.stringify(
        f.rows.flatMap((_, i) => [col(f, 'reached')[i] - col(f, 'stopped here')[i], col(f, 'stopped here')[i]])),
      `${what}: the funnel draws its table`);
      const tm = table('time-table');
      t.check(JSON.stringify(chart('time-chart')) === JSON.stringify(col(tm, 'median time').map((s) => Math.round(s * 10))),
              `${what}: the time chart draws its table`);
      for (const [id, h, bin] of [['scores', 'score', (v) => Math.min(Math.floor(v / 10), 10)],
                                  ['times', 'time counted', (v) => [60, 120, 300, 600, 1200, 2400].filter((m) => v >= m).length]]) {
        const counts = new Array(table(id + '-table').rows.length).fill(0);
        for (const l of tables['learners.csv']) counts[bin(Number(l[h]))]++;
        t.check(JSON.stringify(table(id + '-table').rows.map((r) => Number(r[1]))) === JSON.stringify(counts),
                `${what}: the ${id} table counts learners.csv`);
        t.check(JSON.stringify(chart(id + '-chart')) === JSON.stringify(counts), `${what}: the ${id} chart draws its table`);
      }

      // The accessibility tree names every chart by its title.
      const session = await page.createCDPSession();
      const { nodes } = await session.send('Accessibility.getFullAXTree');
      await session.detach();
      const images = nodes.filter((n) => n.role && n.role.value === 'image' && !n.ignored).map((n) => n.name && n.name.value);
      for (const c of seen.charts) {
        t.check(images.includes(c.title), `${what}: the tree names the chart ${c.id}`, images.join('\n'));
      }
      await page.screenshot({ path: join(t.work, `report-${width}-${scheme}.png`) });
      await page.close();
    }
  }
  // On paper: the light colours whatever the screen's theme, no links bar, and nothing
  // wider than an A4 page's column.
  const page = await browser.newPage();
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
  await page.emulateMediaType('print');
  await page.setViewport({ width: 794, height: 1123 });
  await page.goto('file://' + join(out, 'index.html'));
  const paper = await page.evaluate(() => ({
    nav: getComputedStyle(document.querySelector('nav')).display,
    background: getComputedStyle(document.body).backgroundColor,
    width: document.documentElement.scrollWidth,
  }));
  t.check(paper.nav === 'none' && paper.background === 'rgb(255, 255, 255)' && paper.width <= 794,
          'printed: light, no links bar, within the page', JSON.stringify(paper));
  await page.pdf({ path: join(t.work, 'report.pdf'), format: 'A4' });
  await page.close();
});
t.finish();
