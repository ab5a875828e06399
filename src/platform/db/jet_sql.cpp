/*
 * Translates one statement written in the Jet SQL dialect into SQLite SQL text, or throws
 * EDatabaseError saying why it cannot. The constructor of TJetParser first cuts the whole source
 * into tokens. Translate then walks those tokens by recursive descent through Peek and Next, picks
 * a statement form by its leading keyword, and rebuilds each construct as text. Expressions climb
 * a fixed ladder of precedence levels, each assembled through TChain. Jet operators and functions
 * become calls to jet_* functions, and text comparisons receive the Jet collation. The free
 * functions at the end shorten a statement for messages and map index names to and from the stored
 * form table$index.
 */
#include "platform/db/jet_sql.h"

#include <cstring>

#include <QDate>
#include <QList>
#include <QRegularExpression>
#include <QTime>

#include "platform/db/column_type.h"
#include "platform/db/db_error.h"

namespace {

// End marks the sentinel token after the last real one. Date holds the text between # marks. Op
// holds one- or two-character punctuation. Keywords are Ident tokens and are told apart only
// later, by IsKw.
enum class TTok { End, Ident, QuotedIdent, Number, String, Date, Param, Op };

// Pos is the token's offset in the source. Fail reports it plus one, so the first character is
// position 1.
struct TToken {
    TTok Kind = TTok::End;
    QString Text;
    int Pos = 0;
};

bool IsIdentStart(QChar c) {
    return c.isLetter() || c == u'_';
}
// A name may contain '$' and digits after its first character but cannot start with either, so
// "1a" tokenizes as Number then Ident.
bool IsIdentPart(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Each instance translates a single statement. Tokenizing happens inside the constructor, so a
// lexical error throws before Translate is ever called.
class TJetParser {
  public:
    // Src_ only refers to the caller's string, so that string must outlive the parser.
    // TranslateJetSql keeps it alive for the whole call.
    explicit TJetParser(const QString& src) : Src_(src) { Tokenize(); }

    // Accepts one statement, an optional ";" and then nothing more. "SELECT 1; SELECT 2" therefore
    // fails at the second SELECT.
    QString Translate() {
        QString out = Statement();
        AcceptOp(u";");
        if (Peek().Kind != TTok::End)
            Fail(QStringLiteral("语句结束后还有多余的内容"));
        return out;
    }

  private:
    // IsColumn is set only for a bare (possibly dotted) column reference from Primary, or for a
    // chain that never wrapped one. It decides whether a collation is added and whether a select
    // item needs a generated alias.
    struct TExpr {
        QString Sql;
        bool IsColumn = false;
    };
    // Name and Alias are kept as written, unquoted. UPDATE and DELETE use them to choose and
    // rebuild their target table.
    struct TTableRef {
        QString Name;
        QString Alias;
    };

    const QString& Src_;
    // After Tokenize this always ends with an End token. Peek and Next clamp to that token, so
    // lookahead never leaves the list.
    QList<TToken> Toks_;
    int I_ = 0;
    // Generated aliases are numbered across the whole statement, including subqueries and UNION
    // parts. The first unnamed computed column becomes Expr1000 and the next Expr1001.
    int ExprAliasNo_ = 1000;
    int Depth_ = 0;

    // Expressions and sub-selects nest at most this deep: a statement nested deeper ends with
    // a message instead of running the translator out of stack.
    static constexpr int kMaxDepth = 256;

    // The reported position is that of the current token, or the source length when I_ is past the
    // list. The message also carries the shortened statement from ShownStatement.
    [[noreturn]] void Fail(const QString& why) const {
        const int pos = I_ < Toks_.size() ? Toks_[I_].Pos : Src_.size();
        throw EDatabaseError(QStringLiteral("无法执行的SQL语句（%1，位置 %2）：%3")
                                 .arg(why)
                                 .arg(pos + 1)
                                 .arg(ShownStatement(Src_)));
    }

    // One level of nesting for its lifetime.
    class TNest {
      public:
        // The check runs before the increment, so 256 levels are allowed and the next one fails.
        // The destructor undoes exactly one increment, which is why copying is deleted.
        explicit TNest(TJetParser& parser) : P_(parser) {
            if (P_.Depth_ >= kMaxDepth)
                P_.Fail(QStringLiteral("嵌套超过 %1 层").arg(kMaxDepth));
            ++P_.Depth_;
        }
        ~TNest() { --P_.Depth_; }
        TNest(const TNest&) = delete;
        TNest& operator=(const TNest&) = delete;

      private:
        TJetParser& P_;
    };

    // ---- tokens -------------------------------------------------------------------------

    void Tokenize() {
        // Scans the source once from left to right, skipping whitespace, and appends one token per
        // lexeme. Any lexical error adds an End token at the failing offset and points I_ at it
        // before Fail, so the message shows where the bad lexeme starts.
        const int n = Src_.size();
        int p = 0;
        while (p < n) {
            const QChar c = Src_[p];
            if (c.isSpace()) {
                ++p;
                continue;
            }
            TToken t;
            t.Pos = p;
            // Single or double quotes both delimit text. A doubled quote character inside stands
            // for one, so 'it''s' yields it's. There is no other escape.
            if (c == u'\'' || c == u'"') {
                t.Kind = TTok::String;
                int q = p + 1;
                QString text;
                bool closed = false;
                while (q < n) {
                    if (Src_[q] == c) {
                        if (q + 1 < n && Src_[q + 1] == c) {
                            text += c;
                            q += 2;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    text += Src_[q++];
                }
                if (!closed) {
                    I_ = Toks_.size();
                    Toks_.append({TTok::End, QString(), p});
                    Fail(QStringLiteral("文本没有结束的引号"));
                }
                t.Text = text;
                p = q + 1;
            } else if (c == u'[' || c == u'`') {
                const QChar close = c == u'[' ? u']' : u'`';
                const int q = Src_.indexOf(close, p + 1);
                if (q < 0) {
                    Toks_.append({TTok::End, QString(), p});
                    I_ = Toks_.size() - 1;
                    Fail(QStringLiteral("名称没有结束的括号"));
                }
                t.Kind = TTok::QuotedIdent;
                t.Text = Src_.mid(p + 1, q - p - 1);
                p = q + 1;
            } else if (c == u'#') {
                const int q = Src_.indexOf(u'#', p + 1);
                if (q < 0) {
                    Toks_.append({TTok::End, QString(), p});
                    I_ = Toks_.size() - 1;
                    Fail(QStringLiteral("日期没有结束的 #"));
                }
                t.Kind = TTok::Date;
                t.Text = Src_.mid(p + 1, q - p - 1).trimmed();
                p = q + 1;
            } else if (c.isDigit() || (c == u'.' && p + 1 < n && Src_[p + 1].isDigit())) {
                int q = p;
                while (q < n && Src_[q].isDigit())
                    ++q;
                if (q < n && Src_[q] == u'.') {
                    ++q;
                    while (q < n && Src_[q].isDigit())
                        ++q;
                }
                if (q < n && (Src_[q] == u'e' || Src_[q] == u'E')) {
                    int r = q + 1;
                    if (r < n && (Src_[r] == u'+' || Src_[r] == u'-'))
                        ++r;
                    if (r < n && Src_[r].isDigit()) {
                        while (r < n && Src_[r].isDigit())
                            ++r;
                        q = r;
                    }
                }
                t.Kind = TTok::Number;
                t.Text = Src_.mid(p, q - p);
                p = q;
            } else if (IsIdentStart(c)) {
                int q = p + 1;
                while (q < n && IsIdentPart(Src_[q]))
                    ++q;
                t.Kind = TTok::Ident;
                t.Text = Src_.mid(p, q - p);
                p = q;
            } else if (c == u'?') {
                t.Kind = TTok::Param;
                t.Text = QStringLiteral("?");
                ++p;
            } else {
                // Two-character operators are tried first, so "<=" becomes one token rather than
                // "<" followed by "=". A lone "!" is not in the single-character set and fails.
                static const char* const kTwo[] = {"<>", "<=", ">=", "!="};
                t.Kind = TTok::Op;
                for (const char* two : kTwo) {
                    if (Src_.mid(p, 2) == QLatin1String(two)) {
                        t.Text = QLatin1String(two);
                        break;
                    }
                }
                if (t.Text.isEmpty()) {
                    if (!QStringLiteral("(),.;=<>+-*/\\^&").contains(c)) {
                        Toks_.append({TTok::End, QString(), p});
                        I_ = Toks_.size() - 1;
                        Fail(QStringLiteral("不认识的字符“%1”").arg(c));
                    }
                    t.Text = c;
                }
                p += t.Text.size();
            }
            Toks_.append(t);
        }
        // The sentinel sits at the source length, so "incomplete statement" errors report the
        // position just past the text.
        Toks_.append({TTok::End, QString(), static_cast<int>(n)});
    }

    const TToken& Peek(int k = 0) const {
        const int j = std::min<int>(I_ + k, Toks_.size() - 1);
        return Toks_[j];
    }
    // Returns the current token and advances, but never moves past the End token. Repeated calls
    // at the end keep returning End. The returned reference stays valid because Toks_ is not
    // changed after tokenizing.
    const TToken& Next() {
        const TToken& t = Toks_[I_];
        if (I_ < Toks_.size() - 1)
            ++I_;
        return t;
    }
    // Only plain identifiers count as keywords, and case is ignored. A bracketed [Select] is a
    // name, not a keyword.
    bool IsKw(const char* kw, int k = 0) const {
        const TToken& t = Peek(k);
        return t.Kind == TTok::Ident && t.Text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool AcceptKw(const char* kw) {
        if (!IsKw(kw))
            return false;
        Next();
        return true;
    }
    void ExpectKw(const char* kw) {
        if (!AcceptKw(kw))
            Fail(QStringLiteral("此处应为 %1").arg(QLatin1String(kw).toString().toUpper()));
    }
    bool IsOp(QStringView op, int k = 0) const {
        const TToken& t = Peek(k);
        return t.Kind == TTok::Op && t.Text == op;
    }
    bool AcceptOp(QStringView op) {
        if (!IsOp(op))
            return false;
        Next();
        return true;
    }
    void ExpectOp(QStringView op) {
        if (!AcceptOp(op))
            Fail(QStringLiteral("此处应为“%1”").arg(op.toString()));
    }

    // These words cannot be used as plain names. That is what stops an optional alias from
    // swallowing WHERE or FROM, and what keeps a name followed by "(" from being read as a
    // function. The bracketed forms of these words are still names.
    static bool IsReserved(const QString& word) {
        static const QStringList kReserved = {
            u"SELECT"_qs,      u"FROM"_qs,      u"WHERE"_qs,      u"GROUP"_qs,  u"BY"_qs,
            u"HAVING"_qs,      u"ORDER"_qs,     u"UNION"_qs,      u"ALL"_qs,    u"DISTINCT"_qs,
            u"DISTINCTROW"_qs, u"TOP"_qs,       u"AS"_qs,         u"ON"_qs,     u"INNER"_qs,
            u"LEFT"_qs,        u"RIGHT"_qs,     u"OUTER"_qs,      u"JOIN"_qs,   u"AND"_qs,
            u"OR"_qs,          u"NOT"_qs,       u"IN"_qs,         u"IS"_qs,     u"NULL"_qs,
            u"LIKE"_qs,        u"BETWEEN"_qs,   u"SET"_qs,        u"VALUES"_qs, u"INTO"_qs,
            u"INSERT"_qs,      u"UPDATE"_qs,    u"DELETE"_qs,     u"CREATE"_qs, u"ALTER"_qs,
            u"DROP"_qs,        u"TABLE"_qs,     u"INDEX"_qs,      u"ASC"_qs,    u"DESC"_qs,
            u"MOD"_qs,         u"EXISTS"_qs,    u"TRUE"_qs,       u"FALSE"_qs,  u"WITH"_qs,
            u"PRIMARY"_qs,     u"KEY"_qs,       u"CONSTRAINT"_qs, u"UNIQUE"_qs, u"ADD"_qs,
            u"COLUMN"_qs,      u"DEFAULT"_qs,   u"PERCENT"_qs,    u"XOR"_qs,    u"EQV"_qs,
            u"IMP"_qs,         u"TRANSFORM"_qs, u"VIEW"_qs,       u"PIVOT"_qs,  u"PARAMETERS"_qs};
        return kReserved.contains(word, Qt::CaseInsensitive);
    }

    // Doubles each double quote, so a"b becomes "a""b". QuoteText does the same for single quotes
    // around text literals.
    static QString Quote(const QString& name) {
        QString q = name;
        q.replace(u'"', QStringLiteral("\"\""));
        return u'"' + q + u'"';
    }
    static QString QuoteText(const QString& text) {
        QString q = text;
        q.replace(u'\'', QStringLiteral("''"));
        return u'\'' + q + u'\'';
    }

    // A name: plain or bracketed.
    bool IsName(int k = 0) const {
        // A bracketed token is a name even when its text is a reserved word.
        const TToken& t = Peek(k);
        return (t.Kind == TTok::Ident && !IsReserved(t.Text)) || t.Kind == TTok::QuotedIdent;
    }
    QString Name() {
        if (!IsName())
            Fail(QStringLiteral("此处应为名称"));
        return Next().Text;
    }
    // An optional alias after a table or a select item.
    QString OptAlias() {
        // After AS the alias may also be a text literal, as in AS 'Total'. Without AS, any
        // following non-reserved name is taken as the alias.
        if (AcceptKw("AS")) {
            if (Peek().Kind == TTok::String)
                return Next().Text;
            return Name();
        }
        if (IsName())
            return Next().Text;
        return QString();
    }

    // ---- statements ---------------------------------------------------------------------

    QString Statement() {
        // An opening parenthesis also starts a SELECT, so a statement made of a parenthesized
        // query is accepted.
        if (IsKw("SELECT") || IsOp(u"("))
            return SelectStatement();
        if (AcceptKw("INSERT"))
            return Insert();
        if (AcceptKw("UPDATE"))
            return Update();
        if (AcceptKw("DELETE"))
            return Delete();
        if (AcceptKw("CREATE"))
            return Create();
        if (AcceptKw("ALTER"))
            return Alter();
        if (AcceptKw("DROP"))
            return Drop();
        Fail(QStringLiteral("不支持的语句"));
    }

    // TOP n is taken from the first core and emitted as LIMIT after ORDER BY. For example, SELECT
    // TOP 5 a FROM t ORDER BY a becomes SELECT "a" FROM "t" ORDER BY "a" LIMIT 5.
    QString SelectStatement() {
        const TNest nest(*this);
        QString limit;
        QString out = SelectCore(&limit);
        while (IsKw("UNION")) {
            Next();
            out += AcceptKw("ALL") ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ");
            QString innerLimit;
            out += SelectCore(&innerLimit);
            // This runs after each UNION part, so a TOP in the first part also fails as soon as
            // any UNION follows it.
            if (!innerLimit.isEmpty() || !limit.isEmpty())
                Fail(QStringLiteral("UNION 的查询中不支持 TOP"));
        }
        // ORDER BY is parsed once after all UNION parts, so it sorts the whole compound result.
        if (AcceptKw("ORDER")) {
            ExpectKw("BY");
            out += QStringLiteral(" ORDER BY ") + OrderList();
        }
        if (!limit.isEmpty())
            out += QStringLiteral(" LIMIT ") + limit;
        return out;
    }

    QString OrderList() {
        QStringList items;
        do {
            QString item = SortKey(Expr());
            if (AcceptKw("DESC"))
                item += QStringLiteral(" DESC");
            else if (AcceptKw("ASC"))
                item += QStringLiteral(" ASC");
            items << item;
        } while (AcceptOp(u","));
        return items.join(QStringLiteral(", "));
    }

    // A parenthesized part becomes SELECT * FROM (inner). SQLite does not accept parentheses
    // around a member of a compound select, and this form keeps the inner query's own ORDER BY and
    // LIMIT.
    QString SelectCore(QString* limit) {
        if (AcceptOp(u"(")) {
            QString inner = SelectStatement();
            ExpectOp(u")");
            return QStringLiteral("SELECT * FROM (") + inner + u')';
        }
        ExpectKw("SELECT");
        QString out = QStringLiteral("SELECT ");
        // DISTINCTROW is rendered as DISTINCT. A leading ALL is consumed and dropped.
        if (AcceptKw("DISTINCT") || AcceptKw("DISTINCTROW"))
            out += QStringLiteral("DISTINCT ");
        else
            AcceptKw("ALL");
        // TOP must be a literal number, which is copied into LIMIT unchanged. A parameter such as
        // TOP ? fails here.
        if (AcceptKw("TOP")) {
            if (Peek().Kind != TTok::Number)
                Fail(QStringLiteral("TOP 后应为数字"));
            *limit = Next().Text;
            if (IsKw("PERCENT"))
                Fail(QStringLiteral("不支持 TOP ... PERCENT"));
        }
        out += SelectList();
        if (IsKw("INTO"))
            Fail(QStringLiteral("不支持 SELECT ... INTO"));
        // Null collectors mean a plain query: joins of every kind and subqueries are allowed.
        if (AcceptKw("FROM"))
            out += QStringLiteral(" FROM ") + FromList(nullptr, nullptr);
        if (AcceptKw("WHERE"))
            out += QStringLiteral(" WHERE ") + Expr().Sql;
        if (AcceptKw("GROUP")) {
            ExpectKw("BY");
            QStringList items;
            do {
                items << SortKey(Expr());
            } while (AcceptOp(u","));
            out += QStringLiteral(" GROUP BY ") + items.join(QStringLiteral(", "));
        }
        if (AcceptKw("HAVING"))
            out += QStringLiteral(" HAVING ") + Expr().Sql;
        return out;
    }

    // Items are "*", "t.*" or expressions with an optional alias. For SELECT a, b+1 the output is
    // "a", (jet_add("b", 1)) COLLATE followed by the Jet collation, AS "Expr1000". The column a
    // keeps its own name.
    QString SelectList() {
        QStringList items;
        do {
            if (AcceptOp(u"*")) {
                items << QStringLiteral("*");
                continue;
            }
            // A three-token lookahead separates t.* from an expression that starts with the name
            // t.
            if (IsName() && IsOp(u".", 1) && IsOp(u"*", 2)) {
                const QString table = Next().Text;
                Next();
                Next();
                items << Quote(table) + QStringLiteral(".*");
                continue;
            }
            const TExpr e = Expr();
            QString alias = OptAlias();
            if (alias.isEmpty() && !e.IsColumn)
                alias = QStringLiteral("Expr%1").arg(ExprAliasNo_++);
            // A computed column carries the collation, so a view, a subquery or DISTINCT
            // compares it as Jet compares text.
            const QString sql = Collated(e);
            items << (alias.isEmpty() ? sql : sql + QStringLiteral(" AS ") + Quote(alias));
        } while (AcceptOp(u","));
        return items.join(QStringLiteral(", "));
    }

    // FROM list; when tables/conditions are given, the plain tables and inner-join
    // conditions are collected for the multi-table update.
    QString FromList(QList<TTableRef>* tables, QStringList* conditions) {
        // Comma-separated sources come out comma-joined. In an UPDATE every table found in any of
        // them is collected.
        QStringList items;
        do {
            items << JoinExpr(tables, conditions);
        } while (AcceptOp(u","));
        return items.join(QStringLiteral(", "));
    }

    // Joins chain to the left in the order written. A bare JOIN and INNER JOIN both become INNER
    // JOIN, and OUTER after LEFT or RIGHT is optional.
    QString JoinExpr(QList<TTableRef>* tables, QStringList* conditions) {
        QString out = TablePrimary(tables, conditions);
        for (;;) {
            QString kind;
            if (AcceptKw("INNER"))
                kind = QStringLiteral("INNER JOIN");
            else if (AcceptKw("LEFT")) {
                AcceptKw("OUTER");
                kind = QStringLiteral("LEFT JOIN");
            } else if (AcceptKw("RIGHT")) {
                AcceptKw("OUTER");
                kind = QStringLiteral("RIGHT JOIN");
            } else if (IsKw("JOIN")) {
                kind = QStringLiteral("INNER JOIN");
            } else {
                break;
            }
            // For INNER, LEFT or RIGHT the word JOIN must follow. For a bare JOIN, which was only
            // peeked, it is consumed here.
            ExpectKw("JOIN");
            // With collectors present (UPDATE or DELETE), only inner joins are allowed, because
            // their ON conditions are moved into the WHERE clause.
            if (tables && kind != QLatin1String("INNER JOIN"))
                Fail(QStringLiteral("多表更新中只支持 INNER JOIN"));
            const QString right = TablePrimary(tables, conditions);
            ExpectKw("ON");
            const QString cond = Expr().Sql;
            if (conditions)
                conditions->append(cond);
            out += u' ' + kind + u' ' + right + QStringLiteral(" ON ") + cond;
        }
        return out;
    }

    // A source is a parenthesized subquery with an optional alias, a parenthesized join, or a
    // table name with an optional alias. Only table names are recorded in tables.
    QString TablePrimary(QList<TTableRef>* tables, QStringList* conditions) {
        if (AcceptOp(u"(")) {
            if (IsKw("SELECT")) {
                if (tables)
                    Fail(QStringLiteral("多表更新中不支持子查询"));
                const QString inner = SelectStatement();
                ExpectOp(u")");
                const QString alias = OptAlias();
                return u'(' + inner + u')' +
                       (alias.isEmpty() ? QString() : QStringLiteral(" AS ") + Quote(alias));
            }
            const QString inner = JoinExpr(tables, conditions);
            ExpectOp(u")");
            return u'(' + inner + u')';
        }
        // In owner.table only the last name is kept, so dbo.Orders becomes "Orders".
        QString name = Name();
        if (AcceptOp(u"."))
            name = Name();  // an owner prefix names no schema in our files
        const QString alias = OptAlias();
        if (tables)
            tables->append({name, alias});
        return Quote(name) + (alias.isEmpty() ? QString() : QStringLiteral(" AS ") + Quote(alias));
    }

    // A "(" not followed by SELECT opens a column list. INSERT INTO t (SELECT ...) is therefore
    // read as a query source, not as columns.
    QString Insert() {
        ExpectKw("INTO");
        const QString table = Name();
        QString out = QStringLiteral("INSERT INTO ") + Quote(table);
        if (IsOp(u"(") && !IsKw("SELECT", 1)) {
            Next();
            QStringList cols;
            do {
                cols << Quote(Name());
            } while (AcceptOp(u","));
            ExpectOp(u")");
            out += u'(' + cols.join(QStringLiteral(", ")) + u')';
        }
        // Only one row of values is accepted. A following ", (...)" is left over and makes
        // Translate fail with extra content.
        if (AcceptKw("VALUES")) {
            ExpectOp(u"(");
            QStringList vals;
            do {
                vals << Expr().Sql;
            } while (AcceptOp(u","));
            ExpectOp(u")");
            return out + QStringLiteral(" VALUES (") + vals.join(QStringLiteral(", ")) + u')';
        }
        if (IsKw("SELECT") || IsOp(u"("))
            return out + u' ' + SelectStatement();
        Fail(QStringLiteral("INSERT 语句应有 VALUES 或 SELECT"));
    }

    // The Jet form UPDATE a INNER JOIN b ON cond SET a.x = b.y WHERE w becomes UPDATE "a" SET "x"
    // = "b"."y" FROM "b" WHERE (cond) AND (w). The ON conditions come first, then the WHERE.
    // Qualifiers are dropped from the SET columns.
    QString Update() {
        QList<TTableRef> tables;
        QStringList conditions;
        FromList(&tables, &conditions);
        ExpectKw("SET");
        struct TAssign {
            QString Qualifier, Column, Value;
        };
        QList<TAssign> assigns;
        do {
            TAssign a;
            a.Column = Name();
            if (AcceptOp(u".")) {
                a.Qualifier = a.Column;
                a.Column = Name();
            }
            ExpectOp(u"=");
            a.Value = Expr().Sql;
            assigns << a;
        } while (AcceptOp(u","));
        QString where;
        if (AcceptKw("WHERE"))
            where = Expr().Sql;

        // The table whose columns are set is the target; the others join in FROM.
        int target = 0;
        // The target is the table named by the last qualified assignment, or the first table when
        // no assignment is qualified. A qualifier is matched against the alias if the table has
        // one, otherwise against the name, ignoring case. A qualifier that matches nothing fails.
        for (int k = 0; k < assigns.size(); ++k) {
            if (assigns[k].Qualifier.isEmpty())
                continue;
            int found = -1;
            for (int t = 0; t < tables.size(); ++t) {
                const QString& ref = tables[t].Alias.isEmpty() ? tables[t].Name : tables[t].Alias;
                if (ref.compare(assigns[k].Qualifier, Qt::CaseInsensitive) == 0)
                    found = t;
            }
            if (found < 0)
                Fail(QStringLiteral("SET 中的“%1”不是语句中的表").arg(assigns[k].Qualifier));
            if (k > 0 && found != target && !assigns[0].Qualifier.isEmpty())
                Fail(QStringLiteral("一条 UPDATE 语句只能更新一个表"));
            target = found;
        }
        // tables is never empty here: FromList always parses at least one table, and subqueries
        // were rejected while collecting.
        const TTableRef& t = tables[target];
        QString out = QStringLiteral("UPDATE ") + Quote(t.Name);
        if (!t.Alias.isEmpty())
            out += QStringLiteral(" AS ") + Quote(t.Alias);
        QStringList sets;
        for (const TAssign& a : assigns)
            sets << Quote(a.Column) + QStringLiteral(" = ") + a.Value;
        out += QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
        // Every table except the target goes into SQLite's FROM, keeping its alias.
        QStringList others;
        for (int k = 0; k < tables.size(); ++k) {
            if (k == target)
                continue;
            others << Quote(tables[k].Name) +
                          (tables[k].Alias.isEmpty()
                               ? QString()
                               : QStringLiteral(" AS ") + Quote(tables[k].Alias));
        }
        if (!others.isEmpty())
            out += QStringLiteral(" FROM ") + others.join(QStringLiteral(", "));
        // With a single condition it is used as it is. With several, each is parenthesized and
        // they are joined by AND.
        QStringList conds = conditions;
        if (!where.isEmpty())
            conds << where;
        if (!conds.isEmpty())
            out += QStringLiteral(" WHERE ") +
                   (conds.size() == 1 ? conds[0]
                                      : u'(' + conds.join(QStringLiteral(") AND (")) + u')');
        return out;
    }

    // The optional target before FROM (*, t.* or t) is skipped. The table always comes from the
    // FROM list, which must name exactly one table, so a joined DELETE fails.
    QString Delete() {
        // DELETE [*|t.*|t] FROM t [WHERE ...]
        if (AcceptOp(u"*")) {
        } else if (IsName() && IsOp(u".", 1) && IsOp(u"*", 2)) {
            Next();
            Next();
            Next();
        } else if (IsName() && IsKw("FROM", 1)) {
            Next();
        }
        ExpectKw("FROM");
        QList<TTableRef> tables;
        QStringList conditions;
        FromList(&tables, &conditions);
        if (tables.size() != 1)
            Fail(QStringLiteral("DELETE 只支持单表"));
        QString out = QStringLiteral("DELETE FROM ") + Quote(tables[0].Name);
        if (!tables[0].Alias.isEmpty())
            out += QStringLiteral(" AS ") + Quote(tables[0].Alias);
        if (AcceptKw("WHERE"))
            out += QStringLiteral(" WHERE ") + Expr().Sql;
        return out;
    }

    // ---- data definition ----------------------------------------------------------------

    struct TColumnDef {
        // Sql is the finished column definition. The flags let CREATE TABLE and ALTER TABLE reject
        // combinations they cannot express.
        QString Sql;
        bool AutoNumber = false;
        bool PrimaryKey = false;
    };

    // A column type of the Jet dialect, as one or two words with an optional size.
    TColumnType JetType(bool* autoNumber) {
        // Any identifier, reserved or not, or any bracketed name may start a type. Two-word types
        // are merged first: CHARACTER VARYING and NATIONAL VARYING become VARCHAR, DOUBLE
        // PRECISION becomes DOUBLE, LONG BINARY becomes LONGBINARY and LONG TEXT becomes MEMO.
        if (!IsName() && Peek().Kind != TTok::Ident)
            Fail(QStringLiteral("此处应为字段类型"));
        QString word = Next().Text.toUpper();
        if ((word == u"CHARACTER" || word == u"CHAR" || word == u"NATIONAL") && IsKw("VARYING")) {
            Next();
            word = QStringLiteral("VARCHAR");
        } else if (word == u"DOUBLE" && IsKw("PRECISION")) {
            Next();
        } else if (word == u"LONG" && (IsKw("BINARY") || IsKw("TEXT"))) {
            word = Next().Text.toUpper() == u"BINARY" ? QStringLiteral("LONGBINARY")
                                                      : QStringLiteral("MEMO");
        }
        // n1 stays -1 when no size is written. n2 is the second number of "(n1, n2)" and defaults
        // to 0.
        int n1 = -1, n2 = 0;
        if (AcceptOp(u"(")) {
            if (Peek().Kind != TTok::Number)
                Fail(QStringLiteral("字段长度应为数字"));
            n1 = Next().Text.toInt();
            if (AcceptOp(u",")) {
                if (Peek().Kind != TTok::Number)
                    Fail(QStringLiteral("小数位数应为数字"));
                n2 = Next().Text.toInt();
            }
            ExpectOp(u")");
        }
        *autoNumber = false;
        auto in = [&word](std::initializer_list<const char*> names) {
            for (const char* n : names)
                if (word == QLatin1String(n))
                    return true;
            return false;
        };
        // TEXT without a size is long text, while TEXT(50) is variable text of 50. This check must
        // stay ahead of the next line, which also matches TEXT.
        if (in({"TEXT"}) && n1 < 0)
            return {adLongVarWChar, 0, 0, 0};
        if (in({"TEXT", "VARCHAR", "NVARCHAR", "STRING", "ALPHANUMERIC"}))
            return {adVarWChar, n1 < 0 ? 255 : n1, 0, 0};
        if (in({"CHAR", "CHARACTER", "NCHAR"}))
            return {adWChar, n1 < 0 ? 255 : n1, 0, 0};
        if (in({"MEMO", "LONGTEXT", "LONGCHAR", "NOTE", "NTEXT"}))
            return {adLongVarWChar, 0, 0, 0};
        if (in({"LONG", "INT", "INTEGER", "INTEGER4"}))
            return {adInteger, 4, 10, 0};
        if (in({"SHORT", "SMALLINT", "INTEGER2"}))
            return {adSmallInt, 2, 5, 0};
        if (in({"BYTE", "TINYINT", "INTEGER1"}))
            return {adUnsignedTinyInt, 1, 3, 0};
        if (in({"BIGINT"}))
            return {adBigInt, 8, 19, 0};
        // An auto-number type only raises the flag and returns an integer type. ColumnDef then
        // writes the column as SQLite's INTEGER PRIMARY KEY AUTOINCREMENT.
        if (in({"COUNTER", "AUTOINCREMENT", "IDENTITY"})) {
            *autoNumber = true;
            return {adInteger, 4, 10, 0};
        }
        if (in({"SINGLE", "REAL", "FLOAT4", "IEEESINGLE"}))
            return {adSingle, 4, 7, 0};
        if (in({"DOUBLE", "FLOAT", "FLOAT8", "IEEEDOUBLE", "NUMBER"}))
            return {adDouble, 8, 15, 0};
        if (in({"CURRENCY", "MONEY"}))
            return {adCurrency, 8, 19, 4};
        // DECIMAL(10,2) passes 10 and 2 as the third and fourth values. Without a size they are 18
        // and 0.
        if (in({"DECIMAL", "NUMERIC", "DEC"}))
            return {adNumeric, 19, n1 < 0 ? 18 : n1, n2};
        if (in({"BIT", "YESNO", "LOGICAL", "LOGICAL1", "BOOLEAN"}))
            return {adBoolean, 2, 0, 0};
        if (in({"DATETIME", "DATE", "TIME", "TIMESTAMP"}))
            return {adDate, 8, 0, 0};
        if (in({"BINARY", "VARBINARY"}))
            return {adVarBinary, n1 < 0 ? 510 : n1, 0, 0};
        if (in({"LONGBINARY", "GENERAL", "OLEOBJECT", "IMAGE"}))
            return {adLongVarBinary, 0, 0, 0};
        if (in({"GUID", "UNIQUEIDENTIFIER"}))
            return {adGUID, 16, 0, 0};
        Fail(QStringLiteral("不认识的字段类型 %1").arg(word));
    }

    // A DEFAULT accepts only a constant. A minus sign is allowed only before a number, TRUE gives
    // -1 and FALSE gives 0, and a date becomes quoted text in the form DateLiteral produces.
    QString LiteralValue() {
        const bool negative = AcceptOp(u"-");
        const TToken& t = Next();
        switch (t.Kind) {
            case TTok::Number:
                return (negative ? QStringLiteral("-") : QString()) + t.Text;
            case TTok::String:
                if (!negative)
                    return QuoteText(t.Text);
                break;
            case TTok::Date:
                if (!negative)
                    return QuoteText(DateLiteral(t.Text));
                break;
            case TTok::Ident:
                if (!negative && t.Text.compare(u"NULL", Qt::CaseInsensitive) == 0)
                    return QStringLiteral("NULL");
                if (!negative && t.Text.compare(u"TRUE", Qt::CaseInsensitive) == 0)
                    return QStringLiteral("-1");
                if (!negative && t.Text.compare(u"FALSE", Qt::CaseInsensitive) == 0)
                    return QStringLiteral("0");
                break;
            default:
                break;
        }
        // Steps back onto the token just consumed, so the error points at it rather than past it.
        --I_;
        Fail(QStringLiteral("默认值应为常量"));
    }

    // Constraints may come in any order and may repeat. NULL, a CONSTRAINT name and WITH
    // COMPRESSION are accepted and dropped. PRIMARY KEY is kept in a flag and appended last, after
    // the other constraints.
    TColumnDef ColumnDef() {
        TColumnDef def;
        const QString name = Name();
        const TColumnType type = JetType(&def.AutoNumber);
        QString constraints;
        for (;;) {
            if (AcceptKw("NOT")) {
                ExpectKw("NULL");
                constraints += QStringLiteral(" NOT NULL");
            } else if (AcceptKw("NULL")) {
            } else if (AcceptKw("CONSTRAINT")) {
                Name();
            } else if (AcceptKw("PRIMARY")) {
                ExpectKw("KEY");
                def.PrimaryKey = true;
            } else if (AcceptKw("UNIQUE")) {
                constraints += QStringLiteral(" UNIQUE");
            } else if (AcceptKw("DEFAULT")) {
                constraints += QStringLiteral(" DEFAULT ") + LiteralValue();
            } else if (AcceptKw("WITH")) {
                if (!AcceptKw("COMPRESSION") && !AcceptKw("COMP"))
                    Fail(QStringLiteral("不支持的字段选项"));
            } else {
                break;
            }
        }
        if (def.AutoNumber) {
            def.Sql =
                Quote(name) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT") + constraints;
            return def;
        }
        // A text column is declared with the Jet collation, so comparisons and indexes on it
        // follow Jet's text order without a COLLATE in each query.
        def.Sql = Quote(name) + u' ' + DeclaredFromColumnType(type);
        if (IsTextType(type.AdoType))
            def.Sql += QStringLiteral(" COLLATE ") + QLatin1String(kJetCollation);
        def.Sql += constraints;
        if (def.PrimaryKey)
            def.Sql += QStringLiteral(" PRIMARY KEY");
        return def;
    }

    // A parenthesized list of names. DESC is kept and ASC is dropped. It serves index columns and
    // table-level PRIMARY KEY and UNIQUE constraints.
    QString NameList() {
        ExpectOp(u"(");
        QStringList cols;
        do {
            QString c = Quote(Name());
            if (AcceptKw("DESC"))
                c += QStringLiteral(" DESC");
            else
                AcceptKw("ASC");
            cols << c;
        } while (AcceptOp(u","));
        ExpectOp(u")");
        return u'(' + cols.join(QStringLiteral(", ")) + u')';
    }

    // Index names are stored as table$index through StoredIndexName, so CREATE INDEX ix ON Orders
    // (Date) becomes CREATE INDEX "Orders$ix" ON "Orders" ("Date"). WITH PRIMARY makes the index
    // unique, and DISALLOW NULL or IGNORE NULL are accepted without effect.
    QString Create() {
        const bool unique = AcceptKw("UNIQUE");
        if (AcceptKw("INDEX")) {
            const QString index = Name();
            ExpectKw("ON");
            const QString table = Name();
            const QString cols = NameList();
            bool primary = false;
            if (AcceptKw("WITH")) {
                do {
                    if (AcceptKw("PRIMARY")) {
                        primary = true;
                    } else if (AcceptKw("DISALLOW") || AcceptKw("IGNORE")) {
                        ExpectKw("NULL");
                    } else {
                        Fail(QStringLiteral("不支持的索引选项"));
                    }
                } while (IsKw("PRIMARY") || IsKw("DISALLOW") || IsKw("IGNORE"));
            }
            return QStringLiteral("CREATE ") +
                   (unique || primary ? QStringLiteral("UNIQUE ") : QString()) +
                   QStringLiteral("INDEX ") + Quote(StoredIndexName(table, index)) +
                   QStringLiteral(" ON ") + Quote(table) + u' ' + cols;
        }
        // UNIQUE is accepted only directly before INDEX.
        if (unique)
            Fail(QStringLiteral("UNIQUE 后应为 INDEX"));
        if (AcceptKw("VIEW")) {
            const QString view = Name();
            ExpectKw("AS");
            return QStringLiteral("CREATE VIEW ") + Quote(view) + QStringLiteral(" AS ") +
                   SelectStatement();
        }
        ExpectKw("TABLE");
        const QString table = Name();
        ExpectOp(u"(");
        QStringList elems;
        bool hasAuto = false, hasPrimary = false;
        do {
            // A named table constraint loses its name and must be a PRIMARY KEY or UNIQUE
            // constraint.
            if (AcceptKw("CONSTRAINT")) {
                Name();
                if (!IsKw("PRIMARY") && !IsKw("UNIQUE"))
                    Fail(QStringLiteral("只支持主键和唯一约束"));
            }
            if (AcceptKw("PRIMARY")) {
                ExpectKw("KEY");
                elems << QStringLiteral("PRIMARY KEY ") + NameList();
                hasPrimary = true;
            } else if (AcceptKw("UNIQUE")) {
                elems << QStringLiteral("UNIQUE ") + NameList();
            } else {
                const TColumnDef def = ColumnDef();
                hasAuto |= def.AutoNumber;
                hasPrimary |= def.PrimaryKey;
                elems << def.Sql;
            }
        } while (AcceptOp(u","));
        ExpectOp(u")");
        // An auto-number column already becomes the table's INTEGER PRIMARY KEY, so any other
        // primary key, whether table-level or on a column, is refused.
        if (hasAuto && hasPrimary)
            Fail(QStringLiteral("自动编号字段的表不能另有主键"));
        return QStringLiteral("CREATE TABLE ") + Quote(table) + QStringLiteral(" (") +
               elems.join(QStringLiteral(", ")) + u')';
    }

    // ADD takes exactly one column, which may carry no primary key and may not be an auto-number,
    // and adding constraints is refused. DROP removes one column. COLUMN is optional in both
    // forms.
    QString Alter() {
        ExpectKw("TABLE");
        const QString table = Name();
        if (AcceptKw("ADD")) {
            if (IsKw("CONSTRAINT") || IsKw("PRIMARY"))
                Fail(QStringLiteral("不支持给已有的表增加约束"));
            AcceptKw("COLUMN");
            const TColumnDef def = ColumnDef();
            if (def.AutoNumber || def.PrimaryKey)
                Fail(QStringLiteral("不支持给已有的表增加主键或自动编号字段"));
            if (IsOp(u","))
                Fail(QStringLiteral("一次只能增加一个字段"));
            return QStringLiteral("ALTER TABLE ") + Quote(table) + QStringLiteral(" ADD COLUMN ") +
                   def.Sql;
        }
        if (AcceptKw("DROP")) {
            AcceptKw("COLUMN");
            return QStringLiteral("ALTER TABLE ") + Quote(table) + QStringLiteral(" DROP COLUMN ") +
                   Quote(Name());
        }
        Fail(QStringLiteral("不支持的 ALTER TABLE 语句"));
    }

    // DROP INDEX needs the table so the stored name can be rebuilt: DROP INDEX ix ON Orders
    // becomes DROP INDEX "Orders$ix".
    QString Drop() {
        if (AcceptKw("TABLE"))
            return QStringLiteral("DROP TABLE ") + Quote(Name());
        if (AcceptKw("VIEW"))
            return QStringLiteral("DROP VIEW ") + Quote(Name());
        if (AcceptKw("INDEX")) {
            const QString index = Name();
            ExpectKw("ON");
            const QString table = Name();
            return QStringLiteral("DROP INDEX ") + Quote(StoredIndexName(table, index));
        }
        Fail(QStringLiteral("不支持的 DROP 语句"));
    }

    // ---- expressions, in the order of Jet's precedence from lowest to highest ------------

    TExpr Expr() {
        // Every parenthesized expression, function argument and list item re-enters here, so each
        // one counts as a nesting level against kMaxDepth.
        const TNest nest(*this);
        return OrExpr();
    }

    // A chain of left-associative operators, "a + b - c ...", written out once at its end:
    // each operator adds an opening text before everything so far and a closing text after
    // it, so a chain of any length costs time in proportion to its text. A run of the same
    // operator that SQLite groups from left to right as Jet does ("a OR b OR c") is written
    // without nesting, and so is a run of a function that takes any number of operands, up
    // to kRunArgs of them: SQLite's parser nests only about fifty levels of parentheses.
    class TChain {
      public:
        // The chain starts from its first operand. Openers_ collects the text to put before the
        // body, which Done writes out in reverse order.
        explicit TChain(TExpr first) : Body_(std::move(first.Sql)), IsColumn_(first.IsColumn) {}
        bool IsColumn() const { return Openers_.isEmpty() && IsColumn_; }
        // What the expression so far becomes inside a comparison: see Collated().
        void Collate() {
            if (IsColumn())
                return;
            CloseRun();
            Openers_.append(QStringLiteral("("));
            Body_ += QStringLiteral(") COLLATE ") + QLatin1String(kJetCollation);
        }
        void Wrap(const QString& opener, const QString& closer) {
            CloseRun();
            Openers_.append(opener);
            Body_ += closer;
        }
        // "(a op b)"; a run of a grouping operator goes on as "(a op b op c)".
        void Bin(const char* op, const TExpr& b, bool groups = false) {
            Operand(op, QStringLiteral("("), u' ' + QLatin1String(op) + u' ', b, groups);
        }
        // "fn(a, b)"; a run of a function of any number of operands goes on as "fn(a, b, c)".
        void Call(const char* fn, const TExpr& b, bool anyCount = false) {
            Operand(fn, QLatin1String(fn) + u'(', QStringLiteral(", "), b, anyCount);
        }
        // Closes any open run, then prefixes the openers from last to first. For a - b + c this
        // gives jet_add((a - b), c). Once anything has been wrapped, the result no longer counts
        // as a column.
        TExpr Done() {
            CloseRun();
            if (Openers_.isEmpty())
                return {Body_, IsColumn_};
            qsizetype size = Body_.size();
            for (const QString& o : Openers_)
                size += o.size();
            QString sql;
            sql.reserve(size);
            for (auto it = Openers_.crbegin(); it != Openers_.crend(); ++it)
                sql += *it;
            sql += Body_;
            return {sql};
        }

      private:
        // A run holds at most 100 operands. The next operand closes it and starts a new run whose
        // first operand is the closed one.
        static constexpr int kRunArgs = 100;

        // A run continues only when both this operand and the open run allow runs and share the
        // same operator text. Otherwise the open run is closed and a new opener is pushed. For a
        // OR b OR c the body grows to "a OR b OR c" and gets a single ")" at the end. For a / b /
        // c, which has no runs, each step closes immediately, giving jet_div(jet_div(a, b), c).
        void Operand(const char* run, const QString& opener, const QString& separator,
                     const TExpr& b, bool runs) {
            if (!runs || !Run_ || std::strcmp(Run_, run) != 0 || RunArgs_ >= kRunArgs) {
                CloseRun();
                Openers_.append(opener);
                RunArgs_ = 1;
            }
            Body_ += separator;
            Body_ += b.Sql;
            ++RunArgs_;
            if (runs)
                Run_ = run;
            else
                Body_ += u')';
        }
        // Adds the ")" that an open run has been holding back.
        void CloseRun() {
            if (Run_) {
                Body_ += u')';
                Run_ = nullptr;
            }
        }

        QStringList Openers_;
        QString Body_;
        bool IsColumn_;
        const char* Run_ = nullptr;  // the operator of an open run, or null
        int RunArgs_ = 0;
    };

    // Jet compares every text without regard to case, which the JET collation does. A column
    // brings its own (JET for text columns) and keeps its indexes usable; any other
    // expression (a literal, a function's result, a computed column) would compare byte by
    // byte, so it gets the collation here. Numbers still compare as numbers: SQLite applies a
    // collation only when both sides are text.
    static QString Collated(const TExpr& e) {
        // For 'a' = 'A' the left side becomes ('a') COLLATE followed by the collation name, and
        // Bin then produces (('a') COLLATE ... = 'A').
        if (e.IsColumn)
            return e.Sql;
        return u'(' + e.Sql + QStringLiteral(") COLLATE ") + QLatin1String(kJetCollation);
    }
    // An item of ORDER BY or GROUP BY; a whole number stays the position of a result column.
    static QString SortKey(const TExpr& e) {
        // A whole number such as 2 is passed through unchanged, so SQLite still reads it as the
        // second result column rather than as an expression.
        static const QRegularExpression kPosition(QStringLiteral("^\\d+$"));
        return kPosition.match(e.Sql).hasMatch() ? e.Sql : Collated(e);
    }

    // The lowest level. XOR, EQV and IMP are refused by name here instead of surfacing later as a
    // confusing "extra content" error.
    TExpr OrExpr() {
        TChain e(AndExpr());
        for (;;) {
            if (AcceptKw("OR"))
                e.Bin("OR", AndExpr(), true);
            else if (IsKw("XOR") || IsKw("EQV") || IsKw("IMP"))
                Fail(QStringLiteral("不支持的运算符 %1").arg(Peek().Text));
            else
                return e.Done();
        }
    }
    // a AND b AND c becomes the flat text (a AND b AND c), so long condition lists stay within
    // SQLite's parenthesis limit.
    TExpr AndExpr() {
        TChain e(NotExpr());
        while (AcceptKw("AND"))
            e.Bin("AND", NotExpr(), true);
        return e.Done();
    }
    // NOT binds more loosely than comparisons, so NOT a = b becomes (NOT (a = b)). Each NOT adds
    // one nesting level.
    TExpr NotExpr() {
        if (AcceptKw("NOT")) {
            const TNest nest(*this);
            return {QStringLiteral("(NOT ") + NotExpr().Sql + u')'};
        }
        return CmpExpr();
    }
    // Comparisons do not form runs, so a = b = c becomes ((a = b) = c). "!=" is written as "<>".
    TExpr CmpExpr() {
        TChain e(CatExpr());
        for (;;) {
            static const char* const kCmp[] = {"=", "<>", "<", ">", "<=", ">=", "!="};
            bool matched = false;
            for (const char* op : kCmp) {
                if (IsOp(QString::fromLatin1(op))) {
                    Next();
                    // A comparison takes the collation of a column on either side, else of
                    // its left side.
                    const TExpr b = CatExpr();
                    if (!b.IsColumn)
                        e.Collate();
                    e.Bin(op[0] == '!' ? "<>" : op, b);
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
            // Both IS NULL and IS NOT NULL wrap everything to the left of them in the chain.
            if (AcceptKw("IS")) {
                const bool negated = AcceptKw("NOT");
                ExpectKw("NULL");
                e.Wrap(QStringLiteral("("),
                       negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)"));
                continue;
            }
            // NOT is consumed here only when LIKE, IN or BETWEEN follows. Otherwise the chain
            // ends, and the next token is left for the caller to handle or to fail on.
            const bool negated =
                IsKw("NOT") && (IsKw("LIKE", 1) || IsKw("IN", 1) || IsKw("BETWEEN", 1));
            if (negated)
                Next();
            const QString notText = negated ? QStringLiteral("NOT ") : QString();
            if (AcceptKw("LIKE")) {
                e.Wrap(QStringLiteral("("),
                       u' ' + notText + QStringLiteral("LIKE ") + CatExpr().Sql + u')');
            } else if (AcceptKw("IN")) {
                // The list is either a subquery or a list of full expressions. Those expressions
                // may themselves contain AND and OR, because the closing ")" bounds them.
                ExpectOp(u"(");
                QString inner;
                if (IsKw("SELECT")) {
                    inner = SelectStatement();
                } else {
                    QStringList items;
                    do {
                        items << Expr().Sql;
                    } while (AcceptOp(u","));
                    inner = items.join(QStringLiteral(", "));
                }
                ExpectOp(u")");
                // The list takes the collation of the left side only.
                e.Collate();
                e.Wrap(QStringLiteral("("),
                       u' ' + notText + QStringLiteral("IN (") + inner + QStringLiteral("))"));
            } else if (AcceptKw("BETWEEN")) {
                // The bounds are parsed at concatenation level, so the AND here belongs to the
                // BETWEEN and not to a logical AND.
                const TExpr low = CatExpr();
                ExpectKw("AND");
                const TExpr high = CatExpr();
                e.Collate();
                e.Wrap(QStringLiteral("("), u' ' + notText + QStringLiteral("BETWEEN ") + low.Sql +
                                                QStringLiteral(" AND ") + high.Sql + u')');
            } else {
                return e.Done();
            }
        }
    }
    // & becomes a run of jet_cat, so a & b & c becomes jet_cat(a, b, c).
    TExpr CatExpr() {
        TChain e(AddExpr());
        while (AcceptOp(u"&"))
            e.Call("jet_cat", AddExpr(), true);
        return e.Done();
    }
    // + becomes a run of jet_add, and - stays SQL subtraction grouped as a run. Switching between
    // the two closes one run and starts the other, which keeps the evaluation left to right.
    TExpr AddExpr() {
        TChain e(ModExpr());
        for (;;) {
            if (AcceptOp(u"+"))
                e.Call("jet_add", ModExpr(), true);
            else if (AcceptOp(u"-"))
                e.Bin("-", ModExpr(), true);
            else
                return e.Done();
        }
    }
    TExpr ModExpr() {
        TChain e(IDivExpr());
        while (AcceptKw("MOD"))
            e.Call("jet_mod", IDivExpr());
        return e.Done();
    }
    TExpr IDivExpr() {
        TChain e(MulExpr());
        while (AcceptOp(u"\\"))
            e.Call("jet_idiv", MulExpr());
        return e.Done();
    }
    // * is SQL multiplication written as a run. / becomes jet_div, nested in pairs.
    TExpr MulExpr() {
        TChain e(UnaryExpr());
        for (;;) {
            if (AcceptOp(u"*"))
                e.Bin("*", UnaryExpr(), true);
            else if (AcceptOp(u"/"))
                e.Call("jet_div", UnaryExpr());
            else
                return e.Done();
        }
    }
    // Unary minus binds more loosely than ^, so -2^2 becomes (- jet_pow(2, 2)). Unary plus is
    // dropped. Each sign adds a nesting level, so a long run of signs ends at the depth limit.
    TExpr UnaryExpr() {
        if (AcceptOp(u"-")) {
            const TNest nest(*this);
            return {QStringLiteral("(- ") + UnaryExpr().Sql + u')'};
        }
        if (AcceptOp(u"+")) {
            const TNest nest(*this);
            return UnaryExpr();
        }
        return PowExpr();
    }
    // ^ associates to the left: 2^3^2 becomes jet_pow(jet_pow(2, 3), 2).
    TExpr PowExpr() {
        TChain e(Primary());
        while (AcceptOp(u"^"))
            e.Call("jet_pow", Primary());
        return e.Done();
    }

    // Returns the text yyyy-MM-dd HH:mm:ss, or empty text when the input is empty, does not match,
    // or names no real date or time (for example 2/30/2020). #3/4/2021# gives 2021-03-04 00:00:00.
    // A time alone is placed on 1899-12-30. A two-digit year below 30 means 20xx, so 1/2/29 is
    // 2029 and 1/2/30 is 1930. 12 AM becomes hour 0 and 1 PM becomes hour 13.
    static QString DateLiteral(const QString& text) {
        // ISO dates (yyyy-mm-dd) or the US order (m/d/yyyy) of the Jet dialect, with an
        // optional time.
        static const QRegularExpression re(QStringLiteral(
            R"(^(?:(\d{4})-(\d{1,2})-(\d{1,2})|(\d{1,2})/(\d{1,2})/(\d{2,4}))?\s*(?:(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?$)"));
        const auto m = re.match(text);
        if (!m.hasMatch() || text.isEmpty())
            return QString();
        QDate d(1899, 12, 30);
        if (!m.captured(1).isEmpty())
            d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        else if (!m.captured(4).isEmpty()) {
            int y = m.captured(6).toInt();
            if (y < 100)
                y += y < 30 ? 2000 : 1900;
            d = QDate(y, m.captured(4).toInt(), m.captured(5).toInt());
        }
        int h = m.captured(7).toInt();
        const QString ampm = m.captured(10).toUpper();
        if (ampm == u"PM" && h < 12)
            h += 12;
        if (ampm == u"AM" && h == 12)
            h = 0;
        const QTime t(h, m.captured(8).toInt(), m.captured(9).toInt());
        if (!d.isValid() || !t.isValid())
            return QString();
        return d.toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
               t.toString(QStringLiteral("HH:mm:ss"));
    }

    // COUNT(*) is handled first, and DISTINCT is accepted only in COUNT, SUM and AVG. IIf becomes
    // a CASE on jet_true(...). IsNull yields Jet's -1 or 0. The aggregates take exactly one
    // argument, and only Max and Min collate it. Any other function must appear in kFunctions with
    // an allowed argument count and becomes jet_ plus its lowercase name, so Mid(s, 2) becomes
    // jet_mid(s, 2). Unknown names fail.
    TExpr Function(const QString& name) {
        const QString up = name.toUpper();
        QList<TExpr> args;
        ExpectOp(u"(");
        if (up == u"COUNT" && IsOp(u"*")) {
            Next();
            ExpectOp(u")");
            return {QStringLiteral("COUNT(*)")};
        }
        QString distinct;
        if ((up == u"COUNT" || up == u"SUM" || up == u"AVG") && AcceptKw("DISTINCT"))
            distinct = QStringLiteral("DISTINCT ");
        if (!IsOp(u")")) {
            do {
                args << Expr();
            } while (AcceptOp(u","));
        }
        ExpectOp(u")");
        const int n = args.size();
        auto argCount = [&](int lo, int hi) {
            if (n < lo || n > hi)
                Fail(QStringLiteral("函数 %1 的参数个数不对").arg(name));
        };
        auto joined = [&]() {
            QStringList parts;
            for (const TExpr& a : args)
                parts << a.Sql;
            return parts.join(QStringLiteral(", "));
        };
        if (up == u"IIF") {
            argCount(3, 3);
            return {QStringLiteral("(CASE WHEN jet_true(") + args[0].Sql +
                    QStringLiteral(") THEN ") + args[1].Sql + QStringLiteral(" ELSE ") +
                    args[2].Sql + QStringLiteral(" END)")};
        }
        if (up == u"ISNULL") {
            argCount(1, 1);
            return {QStringLiteral("(CASE WHEN ") + args[0].Sql +
                    QStringLiteral(" IS NULL THEN -1 ELSE 0 END)")};
        }
        static const QStringList kAggregates = {u"COUNT"_qs, u"SUM"_qs, u"AVG"_qs, u"MAX"_qs,
                                                u"MIN"_qs};
        if (kAggregates.contains(up)) {
            argCount(1, 1);
            // Max and Min compare their values; the others count or add them.
            const bool compares = up == u"MAX" || up == u"MIN";
            return {up + u'(' + distinct + (compares ? Collated(args[0]) : args[0].Sql) + u')'};
        }
        struct TFn {
            const char* Name;
            int Min, Max;
        };
        static const TFn kFunctions[] = {
            {"MID", 2, 3},  {"INSTR", 2, 3}, {"LEN", 1, 1},   {"LEFT", 2, 2},  {"RIGHT", 2, 2},
            {"TRIM", 1, 1}, {"LTRIM", 1, 1}, {"RTRIM", 1, 1}, {"UCASE", 1, 1}, {"LCASE", 1, 1},
            {"NZ", 1, 2},   {"NOW", 0, 0},   {"DATE", 0, 0},  {"TIME", 0, 0},  {"CSTR", 1, 1},
            {"CLNG", 1, 1}, {"CINT", 1, 1},  {"CDBL", 1, 1},  {"VAL", 1, 1},   {"INT", 1, 1},
            {"FIX", 1, 1},  {"ABS", 1, 1},   {"SGN", 1, 1},   {"YEAR", 1, 1},  {"MONTH", 1, 1},
            {"DAY", 1, 1},  {"SPACE", 1, 1}, {"ROUND", 1, 2},
        };
        for (const TFn& f : kFunctions) {
            if (up == QLatin1String(f.Name)) {
                argCount(f.Min, f.Max);
                return {QStringLiteral("jet_") + up.toLower() + u'(' + joined() + u')'};
            }
        }
        Fail(QStringLiteral("不支持的函数 %1").arg(name));
    }

    // A literal, a parameter, a parenthesized query or expression, EXISTS, a function call, or a
    // possibly dotted column reference. Only the column reference sets IsColumn.
    TExpr Primary() {
        const TToken& t = Peek();
        switch (t.Kind) {
            case TTok::Number:
                Next();
                return {t.Text};
            case TTok::String:
                Next();
                return {QuoteText(t.Text)};
            case TTok::Date: {
                const QString d = DateLiteral(t.Text);
                if (d.isEmpty())
                    Fail(QStringLiteral("日期常量 #%1# 无效").arg(t.Text));
                Next();
                return {QuoteText(d)};
            }
            case TTok::Param:
                Next();
                return {QStringLiteral("?")};
            case TTok::Op:
                if (AcceptOp(u"(")) {
                    if (IsKw("SELECT")) {
                        const QString inner = SelectStatement();
                        ExpectOp(u")");
                        return {u'(' + inner + u')'};
                    }
                    const TExpr e = Expr();
                    ExpectOp(u")");
                    return {u'(' + e.Sql + u')'};
                }
                break;
            case TTok::Ident:
                if (IsKw("NULL")) {
                    Next();
                    return {QStringLiteral("NULL")};
                }
                if (IsKw("TRUE")) {
                    Next();
                    return {QStringLiteral("-1")};
                }
                if (IsKw("FALSE")) {
                    Next();
                    return {QStringLiteral("0")};
                }
                if (IsKw("EXISTS")) {
                    Next();
                    ExpectOp(u"(");
                    const QString inner = SelectStatement();
                    ExpectOp(u")");
                    return {QStringLiteral("EXISTS (") + inner + u')'};
                }
                // Left and Right name functions as well as joins.
                if (IsOp(u"(", 1) && (!IsReserved(t.Text) || IsKw("LEFT") || IsKw("RIGHT"))) {
                    const QString name = Next().Text;
                    return Function(name);
                }
                [[fallthrough]];
            // A reserved word that did not match any form above fails the IsName check and falls
            // through to the "should not appear here" error.
            case TTok::QuotedIdent: {
                if (!IsName())
                    break;
                QString sql = Quote(Next().Text);
                // Dotted parts continue only while a name follows the dot, so t.c becomes "t"."c"
                // and a.b.c keeps all three parts.
                while (IsOp(u".") && IsName(1)) {
                    Next();
                    sql += u'.' + Quote(Next().Text);
                }
                return {sql, true};
            }
            case TTok::End:
                Fail(QStringLiteral("语句不完整"));
        }
        Fail(QStringLiteral("此处不应出现“%1”").arg(t.Text));
    }
};

}  // namespace

// Entry point: returns SQLite text without a trailing semicolon, or throws EDatabaseError for
// anything it cannot translate.
QString TranslateJetSql(const QString& jetSql) {
    TJetParser parser(jetSql);
    return parser.Translate();
}

// Whitespace is collapsed, then the text is cut to 200 characters. The appended count is the
// length of the original statement, not of the collapsed text.
QString ShownStatement(const QString& sql) {
    constexpr int kShownChars = 200;
    QString shown = sql.simplified();
    if (shown.size() > kShownChars)
        shown = shown.left(kShownChars) + QStringLiteral("…（共 %1 个字符）").arg(sql.size());
    return shown;
}

// Indexes are stored under table$index, so each table's index names stay separate: Orders and ix
// give Orders$ix.
QString StoredIndexName(const QString& table, const QString& index) {
    return table + u'$' + index;
}

// Reverses StoredIndexName, matching the table prefix without regard to case: "orders" and
// Orders$ix give ix. A stored name without the prefix is returned unchanged.
QString IndexNameFromStored(const QString& table, const QString& stored) {
    const QString prefix = table + u'$';
    if (stored.startsWith(prefix, Qt::CaseInsensitive))
        return stored.mid(prefix.size());
    return stored;
}
