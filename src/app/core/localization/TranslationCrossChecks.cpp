/*
 * Checks string tables for faults that show only when entries are compared, and appends each
 * finding as readable text to a shared error list. One check follows the references between
 * entries, looking first at the kind of every target and then for cycles. The other compares a
 * locale's entries with the English ones by kind: composed texts by what they embed, rich texts by
 * their links, and templates by the parameters they use. Null entries are skipped, so a partial
 * table can be checked.
 */
#include "core/localization/TranslationCrossChecks.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace velqor {

namespace {

// The key an entry refers to through its pieces (references and link texts).
std::vector<int> referencesOf(const TranslationDefinition& def) {
    std::vector<int> keys;
    for (const auto& piece : def.pieces) {
        // A negative key marks a piece that refers to no entry, such as a link with a text of its
        // own.
        if (piece.key >= 0) {
            keys.push_back(piece.key);
        }
    }
    return keys;
}

// Order and duplicates are kept, which makes comparing two of these lists a comparison of sequence
// as well as content.
std::vector<int> pieceKeys(const TranslationDefinition& def, TranslationPiece::Kind kind) {
    std::vector<int> keys;
    for (const auto& piece : def.pieces) {
        if (piece.kind == kind) {
            keys.push_back(piece.key);
        }
    }
    return keys;
}

QString keyPathsText(const TranslationSchema& schema, const std::vector<int>& keys) {
    QStringList paths;
    for (int key : keys) {
        paths << QStringLiteral("[%1]").arg(schema.key(key).path);
    }
    return paths.isEmpty() ? QStringLiteral("nothing") : paths.join(QStringLiteral(", "));
}

// Keys embedded right after a literal ending in a line break.
std::vector<int> brokenBefore(const TranslationDefinition& def) {
    std::vector<int> keys;
    // Starts at the second piece because a reference at the very beginning has no literal before
    // it. For the pieces "Note:\n" and a reference, that reference's key is collected.
    for (size_t i = 1; i < def.pieces.size(); ++i) {
        const auto& before = def.pieces[i - 1];
        if (def.pieces[i].kind == TranslationPiece::Kind::reference &&
            before.kind == TranslationPiece::Kind::literal &&
            before.text.endsWith(QLatin1Char('\n'))) {
            keys.push_back(def.pieces[i].key);
        }
    }
    return keys;
}

// The links of a rich entry in order: (parameter, the entry it shows or -1).
std::vector<std::pair<int, int>> linksOf(const TranslationDefinition& def) {
    std::vector<std::pair<int, int>> links;
    for (const auto& piece : def.pieces) {
        if (piece.kind == TranslationPiece::Kind::link) {
            links.emplace_back(piece.parameter, piece.key);
        }
    }
    return links;
}

}  // namespace

void TranslationCrossChecks::checkReferences(const TranslationSchema& schema,
                                             const Effective& effective, QStringList& errors) {
    const int count = schema.size();
    for (int key = 0; key < count; ++key) {
        const auto* def = effective(key);
        if (def == nullptr) {
            continue;
        }
        for (int target : referencesOf(*def)) {
            const auto kind = schema.key(target).kind;
            // Text and composed entries need no arguments, so they can be embedded as they are; a
            // template, plural or rich entry could not be filled in from here.
            if (kind != TranslationKind::text && kind != TranslationKind::composed) {
                errors << QStringLiteral("[%1] refers to [%2], which is not a constant text")
                              .arg(schema.key(key).path, schema.key(target).path);
            }
        }
    }
    // The list may also hold errors from before this call, and those skip the cycle search too.
    if (!errors.isEmpty()) {
        return;
    }
    // 0 = unvisited, 1 = on the current path, 2 = done
    std::vector<int> state(static_cast<size_t>(count), 0);
    // Depth-first search that returns false once a cycle is found, which unwinds the whole
    // recursion. If a refers to b and b to a, both are marked 1 when a is reached again, and the
    // error names a.
    std::function<bool(int)> visit = [&](int key) {
        // This reference stays valid through the recursive calls because state is sized once and
        // never grows.
        auto& mark = state[static_cast<size_t>(key)];
        if (mark == 2) {
            return true;
        }
        if (mark == 1) {
            errors << QStringLiteral("[%1] refers to itself through other entries")
                          .arg(schema.key(key).path);
            return false;
        }
        mark = 1;
        if (const auto* def = effective(key)) {
            for (int target : referencesOf(*def)) {
                if (!visit(target)) {
                    return false;
                }
            }
        }
        // Set only after all targets are finished. An entry reached by two separate paths is then
        // found done and is not mistaken for a cycle.
        mark = 2;
        return true;
    };
    for (int key = 0; key < count; ++key) {
        if (!visit(key)) {
            // At most one cycle is reported per call, since the marks left on the abandoned path
            // would make later visits report it again.
            return;
        }
    }
}

void TranslationCrossChecks::checkShapeAgainstEnglish(const TranslationSchema& schema,
                                                      const LocaleTable& table,
                                                      const LocaleTable& base,
                                                      QStringList& errors) {
    for (int key = 0; key < schema.size(); ++key) {
        const auto* own = table.entry(key);
        const auto* english = base.entry(key);
        // An entry present on one side only has nothing to be compared with and is not an error
        // here.
        if (own == nullptr || english == nullptr) {
            continue;
        }
        switch (schema.key(key).kind) {
            case TranslationKind::composed:
                checkComposedShape(schema, key, *own, *english, errors);
                break;
            case TranslationKind::rich:
                checkRichShape(schema, key, *own, *english, errors);
                break;
            case TranslationKind::parameterised:
                checkTemplateShape(schema, key, *own, errors);
                break;
            case TranslationKind::text:
            // These kinds have no shape that is compared with English.
            case TranslationKind::plural:
                break;
        }
    }
}

void TranslationCrossChecks::checkComposedShape(const TranslationSchema& schema, int key,
                                                const TranslationDefinition& own,
                                                const TranslationDefinition& english,
                                                QStringList& errors) {
    const QString& path = schema.key(key).path;
    const auto ownKeys = pieceKeys(own, TranslationPiece::Kind::reference);
    const auto englishKeys = pieceKeys(english, TranslationPiece::Kind::reference);
    // The embedded entries must match in order: if English embeds [a] then [b], a translation with
    // [b] then [a] is an error.
    if (ownKeys != englishKeys) {
        errors << QStringLiteral("[%1] embeds %2, but English embeds %3")
                      .arg(path, keyPathsText(schema, ownKeys), keyPathsText(schema, englishKeys));
        // The line break check looks keys up in the translation, which makes sense only when both
        // sides embed the same entries.
        return;
    }
    const auto ownBreaks = brokenBefore(own);
    // Checked in one direction: a break that English has is required, while an additional one in
    // the translation is accepted.
    for (int embedded : brokenBefore(english)) {
        if (std::find(ownBreaks.begin(), ownBreaks.end(), embedded) == ownBreaks.end()) {
            errors << QStringLiteral("[%1] needs a line break right before the embedded [%2]")
                          .arg(path, schema.key(embedded).path);
        }
    }
}

void TranslationCrossChecks::checkRichShape(const TranslationSchema& schema, int key,
                                            const TranslationDefinition& own,
                                            const TranslationDefinition& english,
                                            QStringList& errors) {
    const QString& path = schema.key(key).path;
    const auto ownLinks = linksOf(own);
    const auto englishLinks = linksOf(english);
    const auto& parameters = schema.key(key).parameters;
    // Turns parameter indexes into names for the error message; the order shown is the order of
    // the links in the entry.
    const auto linkOrder = [&](const std::vector<std::pair<int, int>>& links) {
        QStringList names;
        for (const auto& link : links) {
            names << QStringLiteral("[%1]").arg(parameters[static_cast<size_t>(link.first)].name);
        }
        return names.join(QStringLiteral(", "));
    };
    // The sizes are compared first, and the loop stops at the first difference, so englishLinks is
    // not read past its end.
    bool sameOrder = ownLinks.size() == englishLinks.size();
    for (size_t i = 0; sameOrder && i < ownLinks.size(); ++i) {
        sameOrder = ownLinks[i].first == englishLinks[i].first;
    }
    if (!sameOrder) {
        errors << QStringLiteral("[%1] builds its links as %2, but English as %3")
                      .arg(path, linkOrder(ownLinks), linkOrder(englishLinks));
        // The loop below pairs links by index, which needs equal length and the same parameters at
        // each position.
        return;
    }
    for (size_t i = 0; i < ownLinks.size(); ++i) {
        const int shown = englishLinks[i].second;
        // When English shows entry 12 in a link, the translation must show 12 as well, and a link
        // with its own text (-1) is an error. When the English link has its own text, the
        // translation may use either form.
        if (shown >= 0 && ownLinks[i].second != shown) {
            errors << QStringLiteral("[%1] link [%2] must show the entry [%3]")
                          .arg(path, parameters[static_cast<size_t>(ownLinks[i].first)].name,
                               schema.key(shown).path);
        }
    }
}

// Needs no English entry, because the schema already lists the parameters. Their order and
// repeated use are left to the translation.
void TranslationCrossChecks::checkTemplateShape(const TranslationSchema& schema, int key,
                                                const TranslationDefinition& own,
                                                QStringList& errors) {
    const QString& path = schema.key(key).path;
    const auto& parameters = schema.key(key).parameters;
    for (size_t p = 0; p < parameters.size(); ++p) {
        // Pieces name a parameter by its index in the schema's list. With two parameters and a
        // piece only for index 1, the parameter at index 0 is reported.
        const bool used =
            std::any_of(own.pieces.begin(), own.pieces.end(), [&](const TranslationPiece& piece) {
                return piece.kind == TranslationPiece::Kind::parameter &&
                       piece.parameter == static_cast<int>(p);
            });
        if (!used) {
            errors << QStringLiteral("[%1] does not use the parameter [%2]")
                          .arg(path, parameters[p].name);
        }
    }
}

}  // namespace velqor
